// The report's page: one HTML5 file with its CSS and its SVG charts
// inside, nothing to fetch and no script, so that it opens offline, prints
// and can be mailed. Every figure also stands in a data- attribute of its
// bar, point or row, which is how the tests read them back.
#pragma once

#include "report/report_figures.hpp"

#include <string>
#include <string_view>

namespace report {

struct intestazione {
    std::string stazione; // the station's call sign (UTF-8), or empty
    std::string generato; // when the page was made: "24/12/2026 alle 18:05"
    std::string orologio = "ora registrata"; // the hours' clock: "UTC" (local hours are counted in UTC)
    std::string periodo;  // the QSOs the report is limited to ("anno 2024"), or empty for all
};

// The whole page, UTF-8.
std::string pagina_html(const cifre_report& c, const intestazione& i);

} // namespace report
