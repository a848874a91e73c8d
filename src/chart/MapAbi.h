/* What the program hands the map's drawing plugin: plain C data, as for
 * the charts. The plugin reads the coastlines itself (netCDF) and projects
 * everything, so that the program links neither netCDF nor Cairo. */
#ifndef ZORB_MAP_ABI_H
#define ZORB_MAP_ABI_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ZORB_MAP_ABI_VERSION 1
#define ZORB_MAP_ENTRY "zorb_map_render_v1"

/* The formats, numbered as the charts' (ZORB_CHART_SVG ...). */
enum zorb_map_format { ZORB_MAP_SVG = 1, ZORB_MAP_PNG = 2, ZORB_MAP_PDF = 3 };

/* One grid point: the centre of a square of squareLatDeg by squareLonDeg. */
typedef struct {
    double latitude, longitude;
    double level;        /* dB; NaN where nothing reflects */
    unsigned char poor;  /* under the poor level, or a reason */
} zorb_map_point;

/* One map: an instant, with a value per grid point (pointCount of them). */
typedef struct {
    const char* label; /* "02:00 UTC" */
    const zorb_map_point* points;
} zorb_map_panel;

typedef struct {
    double latitude, longitude;
    const char* label; /* "DL1ABC 3.4 dB" */
    unsigned char poor;
} zorb_map_partner;

typedef struct {
    unsigned abi; /* ZORB_MAP_ABI_VERSION */
    size_t size;  /* sizeof(zorb_map) */
    int format;
    const char* fontConfigFile;
    const char* pdfDate;
    const char* shoreFile;  /* GSHHG's binned shorelines */
    const char* borderFile; /* and borders */
    double centreLatitude, centreLongitude;
    double reachKm;
    double poorBelowDb; /* the scale marks where poor begins */
    const char* title;
    const char* subtitle;
    const char* const* caption;
    int captionCount;
    double squareLatDeg, squareLonDeg;
    int pointCount;
    const zorb_map_panel* panels; /* one: a single map; more: the night's page */
    int panelCount;
    const zorb_map_partner* partners;
    int partnerCount;
    /* Out: why the coastlines are missing from the picture, or "". */
    char* outlineProblem;
    size_t outlineProblemSize;
} zorb_map;

typedef int (*zorb_map_sink)(void* closure, const unsigned char* data, size_t length);

/* Draws the map into sink. Returns 0, or nonzero with a message in error. */
typedef int (*zorb_map_render)(const zorb_map* map, zorb_map_sink sink, void* closure, char* error, size_t errorSize);

#ifdef __cplusplus
}
#endif

#endif
