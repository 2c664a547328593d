# The paper room draws its PDFs with cairo and lays out their text with
# pango (pangocairo, fontconfig): linked to quivo_paper alone. Both the
# program's build and the fuzz build include this after the rooms.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QUIVO_PANGOCAIRO REQUIRED IMPORTED_TARGET pangocairo cairo-pdf)
target_link_libraries(quivo_paper PUBLIC PkgConfig::QUIVO_PANGOCAIRO)
