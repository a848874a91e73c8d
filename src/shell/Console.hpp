#pragma once
// The 80 x 25 colour text screen as a pure model: cells, current colour,
// cursor with its pending scroll, and the writing rules the screens rely on.
// Keys, the beep and showing the page go to the Platform.

#include <string>
#include <string_view>

#include "shell/Page.hpp"
#include "shell/Platform.hpp"

namespace zorb {

class Console {
public:
    explicit Console(Platform& platform);

    void clear();
    void locate(int row, int column);
    void setColor(int foreground, int background);
    void print(std::string_view pcText);
    void newLine();
    void tabTo(int column);
    void printSpaces(int count);
    void printNumber(float value);   // 7 significant digits and a blank
    void printNumber(double value);  // 15 significant digits and a blank
    void beep();
    Key pollKey();
    // Poll until a key arrives, sleeping in between.
    Key waitKey();
    // A counting pause; the backend may show the page meanwhile.
    void pause(int steps);
    // Shows the page now; the cursor only at the end of the program.
    void present(bool cursorVisible = false);

    const Page& page() const { return page_; }
    const Cell& cell(int row, int column) const { return page_.at(row, column); }
    int row() const { return row_; }
    int column() const { return column_; }
    bool scrollPending() const { return scrollPending_; }
    int foreground() const { return foreground_; }
    int background() const { return background_; }
    Platform& platform() { return platform_; }

private:
    std::uint8_t currentAttribute() const;
    void writeCharacter(unsigned char c, bool moreFollow);
    void scroll();

    Platform& platform_;
    Page page_;
    int row_ = 1;
    int column_ = 1;
    bool scrollPending_ = false;
    int foreground_ = 7;  // 0 to 31; 16 and above blink
    int background_ = 0;  // 0 to 7
};

}  // namespace zorb
