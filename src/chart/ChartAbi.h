/* What the program hands the drawing plugin: plain C data, so that the
 * program (its C++ runtime linked in) and the plugin (on the shared one,
 * with Cairo) share no C++ type. The plugin is built with the program;
 * the version in the entry's name and the size check catch a stray one. */
#ifndef ZORB_CHART_ABI_H
#define ZORB_CHART_ABI_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ZORB_CHART_ABI_VERSION 2
#define ZORB_CHART_ENTRY "zorb_chart_render_v2"

enum zorb_chart_kind { ZORB_CHART_DAY = 1, ZORB_CHART_SPAN = 2, ZORB_CHART_SKED = 3 };
enum zorb_chart_format { ZORB_CHART_SVG = 1, ZORB_CHART_PNG = 2, ZORB_CHART_PDF = 3 };

/* One step of a band; steps lie stepHours apart from the chart's start. */
typedef struct {
    double level;          /* dB; NaN where none */
    double heading;        /* degrees from the own station; NaN where none */
    char reason;           /* 'H', 'Z', 'P', 'D', 'V', 'S', or 0 */
    char side;             /* 'A', 'B', or 0 where none */
    unsigned char poor;
    unsigned char undecided;
} zorb_chart_step;

typedef struct {
    const char* label; /* "144 MHz" */
    const zorb_chart_step* steps;
    int stepCount;
} zorb_chart_band;

/* A mark along the time axis, hours from the start; up to three labels
 * (one per axis row). */
typedef struct {
    double at;
    const char* labels[3];
} zorb_chart_tick;

typedef struct {
    double from, to;    /* hours from the start */
    const char* label;  /* "1" */
    const char* detail; /* "215 / 35 deg", may be NULL */
} zorb_chart_window;

/* A shower's maximum on a day of a span (0 the first day). */
typedef struct {
    int day;
    const char* code;
} zorb_chart_mark;

typedef struct {
    unsigned abi;  /* ZORB_CHART_ABI_VERSION */
    size_t size;   /* sizeof(zorb_chart) */
    int kind;
    int format;
    const char* fontConfigFile; /* the private fontconfig configuration */
    const char* pdfDate;        /* creation date, "2026-01-04T00:00:00Z" */
    const char* title;
    const char* subtitle;
    const char* const* caption; /* lines under the chart */
    int captionCount;
    /* Time axis (day and sked): hours long, with rows of labels. */
    double hours;
    double stepHours;
    const char* axisNames[3];
    int axisRows;
    const zorb_chart_tick* ticks;
    int tickCount;
    const zorb_chart_band* bands;
    int bandCount;
    const zorb_chart_window* windows;
    int windowCount;
    /* Span: per band, days x 24 hourly levels (NaN none) and undecided flags. */
    int days;
    const char* const* dayLabels;
    const double* cells;
    const unsigned char* undecided;
    const zorb_chart_mark* marks;
    int markCount;
    /* Day, with a link budget: the own station's echoes per hour at the
     * first band's steps (NaN where none), a curve of its own against a
     * right axis; NULL without one. */
    const double* rates;
    int rateCount;
    const char* rateLabel; /* the legend's words */
} zorb_chart;

/* Takes the next bytes of the image; returns 0, or nonzero to stop. */
typedef int (*zorb_chart_sink)(void* closure, const unsigned char* data, size_t length);

/* Draws the chart into sink. Returns 0, or nonzero with a message in error. */
typedef int (*zorb_chart_render)(const zorb_chart* chart, zorb_chart_sink sink, void* closure, char* error,
                                 size_t errorSize);

#ifdef __cplusplus
}
#endif

#endif
