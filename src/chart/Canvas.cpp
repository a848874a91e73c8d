/*
 * Draws shapes and text through a Cairo context and delivers the finished picture as SVG, PNG or
 * PDF. Canvas holds the drawing steps, and its text placement rests on measuring with the font
 * currently set in the context. Font finds one fixed typeface through its own font configuration
 * and puts it into a context, which has to happen before text is measured or written in that face.
 * Page creates the surface and context for the chosen format, and its finish step, called after
 * all drawing, completes the output. The bytes leave through a caller's sink function, and
 * failures are thrown as Failure.
 */
#include "chart/Canvas.hpp"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zorb::chart {

// Takes red from the top byte, green from the middle and blue from the lowest, and scales each to
// 0 to 1: 0x21918c gives 33/255, 145/255 and 140/255.
Rgb rgb(unsigned hex) {
    return {((hex >> 16) & 0xff) / 255.0, ((hex >> 8) & 0xff) / 255.0, (hex & 0xff) / 255.0};
}

// Viridis (van der Walt and Smith, matplotlib), at nine even stops.
namespace {
constexpr unsigned kViridis[9] = {0x440154, 0x472d7b, 0x3b528b, 0x2c728e, 0x21918c,
                                  0x28ae80, 0x5ec962, 0xaddc30, 0xfde725};
}

Rgb viridis(double f) {
    // Nine stops leave eight intervals, so the fraction is stretched to 0 to 8; values outside 0
    // to 1 take the colour at the nearer end.
    f = std::clamp(f, 0.0, 1.0) * 8;
    // The limit of 7 matters for f = 1, which becomes 8: the index stays at 7 and t becomes 1,
    // giving exactly the last stop. Without it the next stop would be read past the end of the
    // table. For f = 0.5 the index is 4 and t is 0, so the result is the middle stop.
    const int i = std::min(7, static_cast<int>(f));
    const double t = f - i;
    const Rgb a = rgb(kViridis[i]), b = rgb(kViridis[i + 1]);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Building a std::string from a null pointer is undefined, so null becomes an empty string here.
std::string text(const char* s) { return s ? s : ""; }

std::string whole(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.0f", v);
    // A small negative value such as -0.3 is printed as "-0"; the sign is dropped so that it reads
    // as a plain zero.
    return std::strcmp(buffer, "-0") == 0 ? "0" : buffer;
}

void Canvas::fillRect(double x, double y, double w, double h, unsigned hex) {
    colour(hex);
    cairo_rectangle(cr_, x, y, w, h);
    cairo_fill(cr_);
}

void Canvas::hline(double x0, double x1, double y, unsigned hex) {
    colour(hex);
    cairo_set_line_width(cr_, 1);
    // A line one unit wide reaches half a unit to either side of its path. Centred on a half
    // coordinate it fills one pixel row, while on a whole one it would blur over two: y = 10.7
    // becomes 10.5 and covers row 10. This holds as long as one unit is one pixel.
    cairo_move_to(cr_, x0, std::floor(y) + 0.5);
    cairo_line_to(cr_, x1, std::floor(y) + 0.5);
    cairo_stroke(cr_);
}

void Canvas::vline(double x, double y0, double y1, unsigned hex) {
    colour(hex);
    cairo_set_line_width(cr_, 1);
    cairo_move_to(cr_, std::floor(x) + 0.5, y0);
    cairo_line_to(cr_, std::floor(x) + 0.5, y1);
    cairo_stroke(cr_);
}

void Canvas::frame(double x, double y, double w, double h, unsigned hex) {
    colour(hex);
    cairo_set_line_width(cr_, 1);
    // The size is rounded down as well as the corner, so that the right and bottom edges also lie
    // on half coordinates and come out as sharp as the other two.
    cairo_rectangle(cr_, std::floor(x) + 0.5, std::floor(y) + 0.5, std::floor(w), std::floor(h));
    cairo_stroke(cr_);
}

void Canvas::hatch(double x, double y, double w, double h, unsigned hex, double width) {
    // The clip would otherwise stay in force for everything drawn later. Save and restore also
    // bring back the colour and line width that hatchLines changes.
    cairo_save(cr_);
    cairo_rectangle(cr_, x, y, w, h);
    cairo_clip(cr_);
    hatchLines(x, y, w, h, hex, width);
    cairo_restore(cr_);
}

// The slanted lines stick out to the left and right of the rectangle; hatch sets the clip that
// cuts them off.
void Canvas::hatchLines(double x, double y, double w, double h, unsigned hex, double width) {
    colour(hex);
    cairo_set_line_width(cr_, width);
    // The offset c is a multiple of the spacing, counted from the origin and not from the
    // rectangle, so the hatching of neighbouring areas lines up. The loop runs from the offset of
    // the lower left corner to that of the upper right one. With x = 10, y = 0, w = 20 and h = 10
    // it draws c = 0, 8, 16 and 24.
    const double spacing = 8;
    // The lines x - y = c.
    for (double c = std::floor((x - y - h) / spacing) * spacing; c <= x + w - y; c += spacing) {
        cairo_move_to(cr_, c + y, y);
        cairo_line_to(cr_, c + y + h, y + h);
    }
    cairo_stroke(cr_);
}

// Returns the advance, the distance to where the next text would start, so blanks at the end count
// too. The font size stays set in the context afterwards, and write depends on that.
double Canvas::width(const std::string& s, double size) {
    cairo_set_font_size(cr_, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr_, s.c_str(), &e);
    return e.x_advance;
}

void Canvas::write(const std::string& s, double x, double baseline, double size, Align align, unsigned hex) {
    if (s.empty()) return;
    // Needed for left-aligned text too, although its position does not use the width: this call is
    // what sets the font size.
    const double w = width(s, size);
    colour(hex);
    cairo_move_to(cr_, align == Left ? x : align == Centre ? x - w / 2 : x - w, baseline);
    cairo_show_text(cr_, s.c_str());
    // Showing text leaves a current point behind its last glyph; clearing the path keeps the next
    // shape from starting there.
    cairo_new_path(cr_);
}

void Canvas::label(const std::string& s, double x, double baseline, double size, Align align) {
    const double w = width(s, size);
    const double left = align == Left ? x : align == Centre ? x - w / 2 : x - w;
    // White at 80 per cent, so the text stays readable over lines while the drawing beneath still
    // shows faintly.
    cairo_set_source_rgba(cr_, 1, 1, 1, 0.8);
    // The strip has two units to spare on each side and is one font size high, four fifths of it
    // above the baseline. With size 10 and the baseline at 100 it runs from 92 to 102.
    cairo_rectangle(cr_, left - 2, baseline - size * 0.8, w + 4, size);
    cairo_fill(cr_);
    write(s, x, baseline, size, align);
}

// Fills each line with as many words as fit, measuring the whole line again with every word added.
// An empty string gives no lines.
std::vector<std::string> Canvas::wrap(const std::string& s, double size, double maxWidth) {
    std::vector<std::string> lines;
    std::string current;
    std::size_t start = 0;
    while (start < s.size()) {
        std::size_t end = s.find(' ', start);
        // At the last word the end is set to the text length, so the next start lies beyond it and
        // the loop stops. Adding 1 to npos would wrap round to 0 and begin the text again.
        if (end == std::string::npos) end = s.size();
        const std::string word = s.substr(start, end - start);
        start = end + 1;
        const std::string tried = current.empty() ? word : current + " " + word;
        // The first word of a line is accepted without regard to its width, so a word wider than
        // maxWidth gets a line of its own and is never split.
        if (!current.empty() && width(tried, size) > maxWidth) {
            lines.push_back(current);
            current = word;
        } else {
            current = tried;
        }
    }
    // The loop stores a line only when the next word overflows it, so the last one is still
    // pending here.
    if (!current.empty()) lines.push_back(current);
    return lines;
}

Font::Font(const char* configFile) {
    // A new configuration starts out empty and is separate from fontconfig's default one, so only
    // the given file and the font added below decide what is found.
    config_ = FcConfigCreate();
    if (!config_) throw Failure("fontconfig cannot start");
    if (!configFile || !FcConfigParseAndLoad(config_, reinterpret_cast<const FcChar8*>(configFile), FcTrue))
        throw Failure(std::string("cannot read the font configuration ") + text(configFile));
    if (!FcConfigBuildFonts(config_) || !FcConfigAppFontAddFile(config_, reinterpret_cast<const FcChar8*>(ZORB_FONT_FILE)))
        throw Failure("the font " ZORB_FONT_FILE " is missing (Debian package fonts-dejavu-core)");
    FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans"));
    // Fontconfig expects both substitutions, the configuration's rules first and then the
    // defaults, before a pattern is matched.
    FcConfigSubstitute(config_, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config_, wanted, &result);
    FcPatternDestroy(wanted);
    FcChar8* family = nullptr;
    // A match alone proves little, because fontconfig returns the closest font it has when the
    // wanted one is absent. Comparing the family name rejects such a substitute, which would have
    // other widths and shift the text. The name belongs to the match, so it is compared before the
    // match is released.
    if (!match || FcPatternGetString(match, FC_FAMILY, 0, &family) != FcResultMatch ||
        std::strcmp(reinterpret_cast<const char*>(family), "DejaVu Sans") != 0) {
        if (match) FcPatternDestroy(match);
        throw Failure("the font DejaVu Sans is missing (Debian package fonts-dejavu-core)");
    }
    face_ = cairo_ft_font_face_create_for_pattern(match);
    FcPatternDestroy(match);
    // Cairo reports a failed creation through the status of the face it returns, not by a null
    // pointer.
    if (cairo_font_face_status(face_) != CAIRO_STATUS_SUCCESS) throw Failure("Cairo cannot use DejaVu Sans");
}

Font::~Font() {
    if (face_) cairo_font_face_destroy(face_);
    if (config_) FcConfigDestroy(config_);
}

void Font::use(cairo_t* cr) const {
    cairo_set_font_face(cr, face_);
    cairo_font_options_t* options = cairo_font_options_create();
    // No hinting: glyphs keep their outlines, whatever the machine's settings.
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    // Keeps text advances from being rounded to whole device pixels, so measured widths, and with
    // them centring and line breaks, do not depend on the scale of the output.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

// Cairo functions record errors in their objects instead of throwing; this turns such a status
// into a Failure that carries Cairo's own wording.
void check(cairo_status_t status) {
    if (status != CAIRO_STATUS_SUCCESS) throw Failure(std::string("Cairo: ") + cairo_status_to_string(status));
}

namespace {
// Cairo calls this for each piece of output, with the Page's Sink as closure. Any result other
// than 0 from the caller's function counts as a failure, and the flag then stays set so that later
// pieces are refused without calling that function again.
cairo_status_t toSink(void* closure, const unsigned char* data, unsigned int length) {
    Sink* s = static_cast<Sink*>(closure);
    if (s->failed || s->sink(s->closure, data, length) != 0) {
        s->failed = true;
        return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
}
}  // namespace

// The Sink is kept by reference and its address is handed to Cairo for SVG and PDF, so it has to
// outlive the Page. The format arrives as a plain number, and one that matches no case ends in a
// Failure with the caller's text.
Page::Page(int format, double width, double height, Sink& sink, const char* pdfDate, bool centredAcross,
           const char* unknownFormat)
    : format_(static_cast<Format>(format)), sink_(sink), surface_(nullptr, cairo_surface_destroy), cr_(nullptr, cairo_destroy) {
    double scale = 1, dx = 0, dy = 0;
    switch (format_) {
        case Format::Svg:
            surface_.reset(cairo_svg_surface_create_for_stream(toSink, &sink_, width, height));
            cairo_svg_surface_set_document_unit(surface_.get(), CAIRO_SVG_UNIT_PX);
            break;
        case Format::Png:
            // Fractions of a pixel are cut off, so a width of 800.9 gives 800 columns. This
            // surface lives in memory, and nothing reaches the sink until finish.
            surface_.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(width), static_cast<int>(height)));
            break;
        case Format::Pdf:
            surface_.reset(cairo_pdf_surface_create_for_stream(toSink, &sink_, kA4WidthPt, kA4HeightPt));
            // A fixed date: the same inputs give the same bytes.
            if (pdfDate) cairo_pdf_surface_set_metadata(surface_.get(), CAIRO_PDF_METADATA_CREATE_DATE, pdfDate);
            cairo_pdf_surface_set_metadata(surface_.get(), CAIRO_PDF_METADATA_CREATOR, "zorb");
            // The smaller ratio makes the picture fit both ways without distortion. Taking A4 as
            // 595 by 842 points, a picture of 1190 by 842 gets the smaller of 0.5 and 1, becomes
            // 421 points high, and dy is (842 - 421) / 2 = 210.5.
            scale = std::min(kA4WidthPt / width, kA4HeightPt / height);
            if (centredAcross) dx = (kA4WidthPt - width * scale) / 2;
            dy = (kA4HeightPt - height * scale) / 2;
            break;
        default: throw Failure(unknownFormat);
    }
    // Surface creation also reports failure by status and not by null, so it is checked before a
    // context is built on the surface.
    check(cairo_surface_status(surface_.get()));
    cr_.reset(cairo_create(surface_.get()));
    if (format_ == Format::Pdf) {
        // The scaled picture may leave margins on the sheet, which its own drawing does not reach;
        // this paints the whole page white first.
        cairo_set_source_rgb(cr_.get(), 1, 1, 1);
        cairo_paint(cr_.get());
    }
    // Moving comes before scaling so that dx and dy stay in points of the page. The other way
    // round they would be scaled too, and an offset of 210.5 at scale 0.5 would shrink to about
    // 105.
    cairo_translate(cr_.get(), dx, dy);
    cairo_scale(cr_.get(), scale, scale);
}

void Page::finish() {
    // Drawing calls return no status, but the context remembers the first error, so this one check
    // covers all the drawing done before it.
    check(cairo_status(cr_.get()));
    // The context is gone from here on, so nothing more can be drawn and finish is meant to be
    // called once.
    cr_.reset();
    if (format_ == Format::Png) check(cairo_surface_write_to_png_stream(surface_.get(), toSink, &sink_));
    // Writes out whatever an SVG or PDF still holds back. Its output is complete only after this,
    // which is why the sink and the surface are checked below and not before.
    cairo_surface_finish(surface_.get());
    // Asked before the surface status, so that a sink refusing data at this stage is reported in
    // these words and not as Cairo's general write error.
    if (sink_.failed) throw Failure("the image could not be handed on");
    check(cairo_surface_status(surface_.get()));
}

}  // namespace zorb::chart
