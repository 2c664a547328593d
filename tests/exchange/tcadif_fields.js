// The QSOs of an ADI file as an independent reader sees them: tcadif
// parses the whole file (it throws on any fault) and each QSO is printed
// as one line of the fields the logbook exchanges.
'use strict';
const { ADIF } = require('tcadif');
const fs = require('fs');

const adif = ADIF.parse(fs.readFileSync(process.argv[2]).toString());
const campi = ['CALL', 'QSO_DATE', 'TIME_ON', 'FREQ', 'MODE', 'SUBMODE', 'NAME', 'QTH', 'QSL_SENT', 'QSL_RCVD',
    'COUNTRY'];
for (const qso of adif.toObject().qsos) console.log(campi.map(c => qso[c] ?? '').join('|'));
