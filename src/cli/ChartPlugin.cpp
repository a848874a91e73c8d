/*
 * Opens two drawing plugins at run time, one for charts and one for maps, and passes requests
 * through their C entry points. On first use a function-local static finds the library and its
 * fonts.conf through openPlugin, looks up the render symbol and keeps both for later calls. Each
 * draw call stamps the ABI version, struct size and font path into its own copy of the request,
 * then gathers the image's bytes through the collect callback. A plugin that cannot be used
 * surfaces as ChartUnavailable, a failed drawing as ChartFailed.
 */
#include "cli/ChartPlugin.hpp"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <optional>

namespace zorb::cli {

namespace {

struct Plugin {
    zorb_chart_render render = nullptr;
    std::string fontConfigFile;
};

std::optional<std::string> programFolder() {
    char buffer[PATH_MAX];
    // readlink writes no terminating zero, so the string below is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return std::nullopt;
    const std::string path(buffer, static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::nullopt;
    return path.substr(0, slash);
}

bool readable(const std::string& path) { return ::access(path.c_str(), R_OK) == 0; }

struct Opened {
    void* handle = nullptr;
    std::string library, fontConfigFile;
};

Opened openPlugin(const std::string& name, const std::string& what) {
    // A build tree holds the plugin and its data beside the program; an
    // installed program finds them in the folders it was installed with.
    std::string library = std::string(ZORB_PLUGIN_DIR) + "/" + name;
    std::string data = ZORB_DATA_DIR;
    // Library and data folder switch together, so a plugin from the build tree is not paired with
    // the installed fonts.conf.
    if (const auto folder = programFolder(); folder && readable(*folder + "/" + name)) {
        library = *folder + "/" + name;
        data = *folder;
    }
    Opened opened;
    // RTLD_NOW resolves the functions the plugin needs here, so a missing one fails at opening and
    // not in the middle of a drawing; RTLD_LOCAL keeps its symbols from libraries loaded later.
    opened.handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!opened.handle) {
        const char* why = ::dlerror();
        throw ChartUnavailable{"zorb: " + what + " need the drawing plugin " + library + ": " +
                               (why ? std::string(why) : std::string("cannot be opened"))};
    }
    opened.library = library;
    opened.fontConfigFile = data + "/fonts.conf";
    if (!readable(opened.fontConfigFile))
        throw ChartUnavailable{"zorb: " + what + " need the font configuration " + opened.fontConfigFile};
    return opened;
}

Plugin open() {
    const Opened opened = openPlugin(ZORB_PLUGIN_NAME, "charts");
    Plugin plugin;
    plugin.render = reinterpret_cast<zorb_chart_render>(::dlsym(opened.handle, ZORB_CHART_ENTRY));
    if (!plugin.render) throw ChartUnavailable{"zorb: the drawing plugin " + opened.library + " is not of this zorb"};
    plugin.fontConfigFile = opened.fontConfigFile;
    return plugin;
}

struct MapPlugin {
    zorb_map_render render = nullptr;
    std::string fontConfigFile;
};

MapPlugin openMap() {
    const Opened opened = openPlugin(ZORB_MAP_PLUGIN_NAME, "map pictures");
    MapPlugin plugin;
    plugin.render = reinterpret_cast<zorb_map_render>(::dlsym(opened.handle, ZORB_MAP_ENTRY));
    if (!plugin.render) throw ChartUnavailable{"zorb: the drawing plugin " + opened.library + " is not of this zorb"};
    plugin.fontConfigFile = opened.fontConfigFile;
    return plugin;
}

const MapPlugin& mapPlugin() {
    // Initialised once, even with several threads calling; if openMap throws, nothing is stored
    // and the next call tries again.
    static const MapPlugin loaded = openMap();
    return loaded;
}

const Plugin& plugin() {
    static const Plugin loaded = open();
    return loaded;
}

// Handed to the plugin as a C callback, with the std::string being filled as closure; it appends,
// so the image may arrive in several pieces.
int collect(void* closure, const unsigned char* data, std::size_t length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return 0;
}

}  // namespace

void loadChartPlugin() { plugin(); }

std::string drawChart(zorb_chart chart) {
    const Plugin& p = plugin();
    chart.abi = ZORB_CHART_ABI_VERSION;
    chart.size = sizeof(zorb_chart);
    chart.fontConfigFile = p.fontConfigFile.c_str();
    std::string bytes;
    char error[256] = {};
    if (p.render(&chart, collect, &bytes, error, sizeof error) != 0)
        throw ChartFailed{std::string("zorb: the chart could not be drawn: ") + error};
    return bytes;
}

void loadMapPlugin() { mapPlugin(); }

std::string drawMap(zorb_map map) {
    const MapPlugin& p = mapPlugin();
    map.abi = ZORB_MAP_ABI_VERSION;
    map.size = sizeof(zorb_map);
    map.fontConfigFile = p.fontConfigFile.c_str();
    std::string bytes;
    char error[256] = {};
    if (p.render(&map, collect, &bytes, error, sizeof error) != 0)
        throw ChartFailed{std::string("zorb: the map could not be drawn: ") + error};
    return bytes;
}

}  // namespace zorb::cli
