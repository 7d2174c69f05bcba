/*
 * Composes labelled PNG pictures into one sheet, and adds a caption strip below a single picture,
 * drawing with cairo. For a sheet, the pictures are put in order first, then given grid cells, and
 * the page size follows from those cells. Order and cells are parallel lists: index k means the
 * same picture in the ordered pictures, the loaded images and the cells, so none may be reordered
 * alone. Both drawing functions return an empty string on success and a message on failure.
 */
#include "outputs/OrbitalSheet.h"

#include "outputs/OutputPlacement.h"
#include "outputs/PictureRendering.h"
#include "outputs/StopCleanup.h"
#include "outputs/Utf8Text.h"

#include <cairo.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <cstdint>
#include <memory>
#include <system_error>

namespace orbiscribe {

namespace {

// Page measures in pixels; a picture narrower than the largest cell width keeps its own width and
// is not enlarged.
constexpr double margin = 24.0;
constexpr double titleHeight = 56.0;
constexpr double sheetCaptionHeight = 36.0;
constexpr double largestCellWidth = 600.0;

// cairo reports failure through an error object rather than a null pointer, so the owners below
// release failed surfaces and contexts too, and callers test the status.
struct SurfaceRelease {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextRelease {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};
using SurfacePointer = std::unique_ptr<cairo_surface_t, SurfaceRelease>;
using ContextPointer = std::unique_ptr<cairo_t, ContextRelease>;

// Centred on centreX; a text wider than `width` is set smaller until it fits
// (a file's title line can run to 80 characters), the font's size restored after.
void centredText(cairo_t* context, const std::string& rawText, double centreX, double baseline, double width)
{
    // Measured and drawn from the same repaired text: cairo puts the context into an error state
    // on malformed UTF-8, after which later drawing does nothing.
    const std::string text = wellFormedUtf8(rawText);
    cairo_text_extents_t extents;
    cairo_text_extents(context, text.c_str(), &extents);
    cairo_matrix_t font;
    cairo_get_font_matrix(context, &font);
    const bool shrunk = extents.x_advance > width && extents.x_advance > 0.0;
    if (shrunk) {
        cairo_matrix_t smaller = font;
        // A text 800 wide in a width of 600 gets a font scaled by 0.75. It is measured again
        // because the centring below needs the extents of the smaller font.
        cairo_matrix_scale(&smaller, width / extents.x_advance, width / extents.x_advance);
        cairo_set_font_matrix(context, &smaller);
        cairo_text_extents(context, text.c_str(), &extents);
    }
    // The bearing is the gap from the pen position to the ink. With centreX 300, ink width 100 and
    // bearing 2, the pen starts at 248 and the ink spans 250 to 350.
    cairo_move_to(context, centreX - extents.width / 2.0 - extents.x_bearing, baseline);
    cairo_show_text(context, text.c_str());
    if (shrunk)
        cairo_set_font_matrix(context, &font);
}

} // namespace

std::vector<SheetPicture> sheetOrder(std::vector<SheetPicture> pictures)
{
    // Highest energy first, pictures without an energy last, and ties by higher orbital number.
    // Pictures equal in all of these, such as densities without energies, keep the order given.
    std::stable_sort(pictures.begin(), pictures.end(), [](const SheetPicture& a, const SheetPicture& b) {
        if (a.energy && b.energy && *a.energy != *b.energy)
            return *a.energy > *b.energy;
        if (a.energy.has_value() != b.energy.has_value())
            return a.energy.has_value();
        return a.mo > b.mo;
    });
    return pictures;
}

// Returns one cell per picture, in the order given. With frontier labels throughout, the rows are
// split at the gap between unoccupied and occupied orbitals; a single other label puts the whole
// sheet in plain reading order.
std::vector<SheetCell> sheetGrid(const std::vector<SheetPicture>& ordered, int columns)
{
    // Keeps the divisions and remainders below from dividing by zero.
    columns = std::max(columns, 1);
    const auto occupied = [](const SheetPicture& p) {
        return p.label.rfind("HOMO", 0) == 0 || p.label == "SOMO";
    };
    const auto unoccupied = [](const SheetPicture& p) { return p.label.rfind("LUMO", 0) == 0; };
    std::vector<SheetCell> cells;
    const bool labelled =
        std::all_of(ordered.begin(), ordered.end(), [&](const SheetPicture& p) { return occupied(p) || unoccupied(p); });
    if (!labelled) {
        for (std::size_t k = 0; k < ordered.size(); ++k)
            cells.push_back({static_cast<int>(k) / columns, static_cast<int>(k) % columns});
        return cells;
    }
    // sheetOrder puts the unoccupied ones first, highest first.
    const int above = static_cast<int>(std::count_if(ordered.begin(), ordered.end(), unoccupied));
    // Rounded up: 5 unoccupied orbitals in 3 columns take 2 rows.
    const int aboveRows = (above + columns - 1) / columns;
    for (int k = 0; k < static_cast<int>(ordered.size()); ++k) {
        if (k < above) {
            // Counted away from the gap, so the LUMO starts the row just above it. With 5 above
            // and 3 columns, k = 4 gives row 1, column 0, and k = 0 gives row 0, column 1.
            const int fromGap = above - 1 - k; // 0 for the LUMO
            cells.push_back({aboveRows - 1 - fromGap / columns, fromGap % columns});
        } else {
            // Occupied orbitals start on a fresh row: in the same example the HOMO, k = 5, gets
            // row 2, column 0, directly below the LUMO.
            const int fromGap = k - above; // 0 for the HOMO
            cells.push_back({aboveRows + fromGap / columns, fromGap % columns});
        }
    }
    return cells;
}

std::string sheetCaption(const SheetPicture& picture)
{
    // Without a frontier label (a cube's orbital, a file without a HOMO)
    // the number alone is named as an orbital's; a density has no number (0).
    std::string caption = picture.label;
    if (picture.mo > 0) {
        const std::string number = "MO " + std::to_string(picture.mo);
        // A label that only repeats the number counts as none, so label "7" with number 7 becomes
        // "MO 7" and not "7  (MO 7)".
        const bool labelled = !picture.label.empty() && picture.label != std::to_string(picture.mo);
        caption = labelled ? picture.label : number;
        if (!picture.symmetry.empty())
            caption += "  " + picture.symmetry;
        if (labelled)
            caption += "  (" + number + ")";
    } else if (!picture.symmetry.empty()) {
        caption += "  " + picture.symmetry;
    }
    if (picture.energy) {
        char energy[48];
        std::snprintf(energy, sizeof energy, "  %.3f eV", *picture.energy);
        caption += energy;
    }
    if (!picture.spin.empty())
        caption += "  " + picture.spin;
    return caption;
}

std::string composeOrbitalSheet(const std::string& path, const std::string& title,
                                const std::vector<SheetPicture>& pictures, bool picturesCaptioned)
{
    if (pictures.empty())
        return "The sheet has no pictures.";
    const std::vector<SheetPicture> ordered = sheetOrder(pictures);
    std::vector<SurfacePointer> images;
    // Every picture is loaded before anything is drawn or written, so an unreadable one leaves an
    // existing sheet untouched.
    for (const SheetPicture& picture : ordered) {
        SurfacePointer image(cairo_image_surface_create_from_png(picture.path.c_str()));
        if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS)
            return "Cannot read the picture " + picture.path + " for the sheet.";
        images.push_back(std::move(image));
    }
    const int count = static_cast<int>(images.size());
    // Close to a square: 5 pictures give 3 columns.
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    const std::vector<SheetCell> cells = sheetGrid(ordered, columns);
    // Taken from the cells, not from the count: 3 unoccupied and 1 occupied orbital in 2 columns
    // need 3 rows, though 4 pictures would fit in 2.
    int rows = 1;
    for (const SheetCell& cell : cells)
        rows = std::max(rows, cell.row + 1);
    const double captionHeight = picturesCaptioned ? 0.0 : sheetCaptionHeight;
    // The first picture sets the cell's shape for all: 1200 by 900 gives a cell of 600 by 450.
    // With 3 columns, 2 rows and captions, the page is 1896 by 1076.
    const double pictureWidth = cairo_image_surface_get_width(images.front().get());
    const double pictureHeight = cairo_image_surface_get_height(images.front().get());
    const double cellWidth = std::min(largestCellWidth, pictureWidth);
    const double cellHeight = cellWidth * pictureHeight / pictureWidth;
    const int pageWidth = static_cast<int>(std::ceil(margin * (columns + 1) + cellWidth * columns));
    const int pageHeight =
        static_cast<int>(std::ceil(titleHeight + margin * rows + (cellHeight + captionHeight) * rows));

    SurfacePointer page(cairo_image_surface_create(CAIRO_FORMAT_RGB24, pageWidth, pageHeight));
    ContextPointer context(cairo_create(page.get()));
    cairo_t* cr = context.get();
    // A new surface starts black; the white also shows through transparent pictures.
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 26.0);
    centredText(cr, title, pageWidth / 2.0, titleHeight - 16.0, pageWidth - 2.0 * margin);

    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 18.0);
    for (int k = 0; k < count; ++k) {
        const int row = cells[std::size_t(k)].row;
        const int column = cells[std::size_t(k)].column;
        const double x = margin + column * (cellWidth + margin);
        const double y = titleHeight + row * (cellHeight + captionHeight + margin);
        // The shift and scale apply to the picture alone; the caption below is placed in page
        // coordinates.
        cairo_save(cr);
        cairo_translate(cr, x, y);
        const double shrink = cellWidth / cairo_image_surface_get_width(images[std::size_t(k)].get());
        cairo_scale(cr, shrink, shrink);
        cairo_set_source_surface(cr, images[std::size_t(k)].get(), 0.0, 0.0);
        // The filter belongs to the source pattern, which is new for each picture, so it is set
        // again each time.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        if (!picturesCaptioned)
            centredText(cr, sheetCaption(ordered[std::size_t(k)]), x + cellWidth / 2.0, y + cellHeight + 25.0,
                        cellWidth);
    }
    cairo_surface_flush(page.get());

    namespace fs = std::filesystem;
    // Under a unique hidden name, renamed over the sheet or a link's target
    // (OutputPlacement.h).
    const std::string target = replacedPath(fs::absolute(path).string());
    if (target.empty())
        return "Cannot write the sheet " + path + ": " + notRegularFileMessage;
    const std::string temporary = createTemporaryBeside(target);
    if (temporary.empty())
        return "Cannot write the sheet " + path + ": " + std::strerror(errno) + ".";
    // Declared after the temporary's name, whose characters it is given, so it is destroyed before
    // that string.
    const StopCleanupEntry cleanup = StopCleanupEntry::file(temporary.c_str());
    if (cairo_surface_write_to_png(page.get(), temporary.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return "Cannot write the sheet " + path + ".";
    }
    std::error_code error;
    fs::rename(temporary, target, error);
    if (error) {
        // The failure is already decided here, so the error code can be reused and the removal's
        // own result ignored.
        fs::remove(temporary, error);
        return "Cannot write the sheet " + path + ".";
    }
    return {};
}

// 8% of the shorter side but at least 16 pixels: 1000 by 800 gives 64, while 150 by 100 would give
// 8 and gets 16.
int captionStripHeight(int width, int height)
{
    return std::max(16, static_cast<int>(std::lround(std::min(width, height) * 0.08)));
}

std::string captionPicture(const std::string& rendered, const std::string& path, const std::string& caption,
                           bool darkBackground, int strip)
{
    SurfacePointer image(cairo_image_surface_create_from_png(rendered.c_str()));
    if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS)
        return "Cannot read the rendered picture.";
    const int width = cairo_image_surface_get_width(image.get());
    const int renderedHeight = cairo_image_surface_get_height(image.get());
    // A picture with transparency keeps it: its new page starts fully transparent, and so does the
    // strip. An opaque one needs the fill below to give the strip the background's shade.
    const bool alpha = cairo_image_surface_get_format(image.get()) == CAIRO_FORMAT_ARGB32;
    SurfacePointer page(
        cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width, renderedHeight + strip));
    ContextPointer context(cairo_create(page.get()));
    cairo_t* cr = context.get();
    if (!alpha) {
        const double shade = darkBackground ? 0.0 : 1.0;
        cairo_set_source_rgb(cr, shade, shade, shade);
        cairo_paint(cr);
    }
    cairo_set_source_surface(cr, image.get(), 0.0, 0.0);
    // Paints only where the picture has pixels, so the strip beneath keeps its fill.
    cairo_paint(cr);
    const double ink = darkBackground ? 0.9 : 0.1;
    cairo_set_source_rgb(cr, ink, ink, ink);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    // Text size and baseline follow the strip: a height of 64 gives a font of 35.2 and a baseline
    // about 46 below the picture, leaving room for descenders.
    cairo_set_font_size(cr, strip * 0.55);
    centredText(cr, caption, width / 2.0, renderedHeight + strip * 0.72, 0.96 * width);
    cairo_surface_flush(page.get());
    if (cairo_surface_write_to_png(page.get(), path.c_str()) != CAIRO_STATUS_SUCCESS)
        return "Cannot write output file.";
    return {};
}

} // namespace orbiscribe
