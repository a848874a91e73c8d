// The yardstick for the start-up time: about the least a curses program does
// to put one full 80 x 25 colour page on the terminal. A title bar, a framed
// page with every inner cell written, row 25 left blank; then it waits for a
// key.

#include <ncurses.h>

int main() {
    initscr();
    raw();
    noecho();
    curs_set(0);
    start_color();
    init_pair(1, COLOR_WHITE, COLOR_BLUE);
    init_pair(2, COLOR_BLACK, COLOR_WHITE);
    bkgd(COLOR_PAIR(1));

    attron(COLOR_PAIR(2));
    mvhline(0, 0, ' ', 80);
    mvaddstr(0, 2, "MINIMAL PAGE");
    attroff(COLOR_PAIR(2));

    attron(COLOR_PAIR(1));
    mvaddch(1, 0, ACS_ULCORNER);
    mvhline(1, 1, ACS_HLINE, 78);
    mvaddch(1, 79, ACS_URCORNER);
    const char* text = "The quick brown fox jumps over the lazy dog. ";
    for (int row = 2; row < 23; ++row) {
        mvaddch(row, 0, ACS_VLINE);
        for (int column = 1; column < 79; ++column) addch(static_cast<chtype>(text[(row * 78 + column) % 45]));
        addch(ACS_VLINE);
    }
    mvaddch(23, 0, ACS_LLCORNER);
    mvhline(23, 1, ACS_HLINE, 78);
    mvaddch(23, 79, ACS_LRCORNER);
    refresh();

    getch();
    endwin();
    return 0;
}
