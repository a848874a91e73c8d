#pragma once
// The drawing kit both plugins share: the one font, the colours, text and
// lines on a Cairo context, and the page each format is drawn on.

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstddef>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace zorb::chart {

// A4 landscape in PostScript points (297 x 210 mm).
inline constexpr double kA4WidthPt = 841.89;
inline constexpr double kA4HeightPt = 595.28;

inline constexpr unsigned kInk = 0x000000;
inline constexpr unsigned kHatch = 0x808080;

struct Rgb {
    double r, g, b;
};
Rgb rgb(unsigned hex);
// Viridis from 0 to 1: readable with any colour vision and in grey, its
// lightness rising with the value.
Rgb viridis(double f);

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string text(const char* s);
// A whole number, never "-0".
std::string whole(double v);

class Canvas {
public:
    explicit Canvas(cairo_t* cr) : cr_(cr) {}
    cairo_t* cr() const { return cr_; }

    void colour(unsigned hex) { colour(rgb(hex)); }
    void colour(const Rgb& c) { cairo_set_source_rgb(cr_, c.r, c.g, c.b); }
    void fillRect(double x, double y, double w, double h, unsigned hex);
    // Lines on whole pixels, so that they keep their colour exactly.
    void hline(double x0, double x1, double y, unsigned hex);
    void vline(double x, double y0, double y1, unsigned hex);
    void frame(double x, double y, double w, double h, unsigned hex);
    // Diagonal lines over the rectangle, 8 px apart and fixed to the page so
    // that neighbours join; hatchLines draws them over whatever is clipped.
    void hatch(double x, double y, double w, double h, unsigned hex, double width = 1.2);
    void hatchLines(double x, double y, double w, double h, unsigned hex, double width);

    double width(const std::string& s, double size);
    enum Align { Left, Centre, Right };
    void write(const std::string& s, double x, double baseline, double size, Align align = Left, unsigned hex = kInk);
    // Text on a white ground, so that it reads over the colours.
    void label(const std::string& s, double x, double baseline, double size, Align align);
    // Words wrapped to the width; returns the lines.
    std::vector<std::string> wrap(const std::string& s, double size, double maxWidth);

private:
    cairo_t* cr_;
};

// The one font, through a configuration that holds only it: the output
// does not change with the machine's fonts.
class Font {
public:
    explicit Font(const char* configFile);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    void use(cairo_t* cr) const;

private:
    FcConfig* config_ = nullptr;
    cairo_font_face_t* face_ = nullptr;
};

// Where the bytes go: the program's callback, and whether it refused them.
struct Sink {
    int (*sink)(void* closure, const unsigned char* data, std::size_t length);
    void* closure;
    bool failed = false;
};

void check(cairo_status_t status);

// The formats, numbered as both plugins' interfaces number them.
enum class Format { Svg = 1, Png = 2, Pdf = 3 };

// A page of width x height px: SVG and PNG at that size, PDF on A4 with the
// page scaled to fit, dated pdfDate. The context is white and transformed.
class Page {
public:
    // centredAcross: the PDF page centred across A4 as well as down.
    Page(int format, double width, double height, Sink& sink, const char* pdfDate, bool centredAcross,
         const char* unknownFormat);
    cairo_t* cr() const { return cr_.get(); }
    // Writes the picture to the sink.
    void finish();

private:
    Format format_;
    Sink& sink_;
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface_;
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr_;
};

// The plugin's entry: draw(), its failure turned into a message.
template <class Draw>
int guarded(char* error, std::size_t errorSize, Draw&& draw) {
    auto fail = [&](const char* message) {
        if (error && errorSize) std::snprintf(error, errorSize, "%s", message);
        return 1;
    };
    try {
        draw();
        return 0;
    } catch (const std::exception& e) {
        return fail(e.what());
    } catch (...) {
        return fail("the drawing failed");
    }
}

}  // namespace zorb::chart
