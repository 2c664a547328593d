// The peer of the import benchmark: tcadif reads a whole ADI file, every
// QSO parsed and checked, and says how many it found.
'use strict';
const { ADIF } = require('tcadif');
const fs = require('fs');

const adif = ADIF.parse(fs.readFileSync(process.argv[2]).toString());
console.log(adif.toObject().qsos.length);
