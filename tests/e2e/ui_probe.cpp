/*
 * Finds, waits for and clicks the program's controls by name, using the control listings the
 * program sets on its top-level windows. Each window holds an 8-bit `_TAVRIK_UI_PROBE` property
 * made of newline-separated rows. Each row holds a name, four edges and a text, split by tabs.
 * ReadUiProbe turns one window's rows into ProbeControl values and skips rows that do not parse.
 * TopmostListingWith returns the listing of the topmost viewable window that has a wanted control;
 * FindProbeControl and WaitForProbeControl build on it, and ClickProbeControl clicks a control's
 * centre once it has area.
 */
#include "tests/e2e/ui_probe.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <sstream>

namespace tavrik::test {

namespace {

// Gives an empty string if the read fails, the property is absent or it is not 8-bit. The length
// asked for is in 32-bit units, so 1 << 22 allows 16 MiB. The data is freed whether or not it was
// used.
std::string ProbeProperty(Display* d, Window w) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string value;
    // The main window's listing runs to tens of kilobytes.
    if (XGetWindowProperty(d, w, XInternAtom(d, "_TAVRIK_UI_PROBE", False), 0, 1L << 22, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        data != nullptr && format == 8)
        value.assign(reinterpret_cast<char*>(data), count);
    if (data != nullptr) XFree(data);
    return value;
}

// The text is everything after the fifth tab, tabs included: "ok\t10\t20\t50\t40\tOK" gives edges
// 10, 20, 50, 40 and text "OK". Fewer than five tabs, or an edge stoi rejects, gives nullopt.
std::optional<ProbeControl> ParseLine(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (int i = 0; i < 5; ++i) {
        const size_t tab = line.find('\t', start);
        if (tab == std::string::npos) return std::nullopt;
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    ProbeControl c;
    c.name = fields[0];
    try {
        c.left = std::stoi(fields[1]);
        c.top = std::stoi(fields[2]);
        c.right = std::stoi(fields[3]);
        c.bottom = std::stoi(fields[4]);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    c.text = line.substr(start);
    return c;
}

}  // namespace

std::vector<ProbeControl> ReadUiProbe(XDriver& driver, Window window) {
    std::vector<ProbeControl> controls;
    std::istringstream lines(ProbeProperty(driver.display(), window));
    for (std::string line; std::getline(lines, line);) {
        if (auto c = ParseLine(line)) controls.push_back(*c);
    }
    return controls;
}

// Returns the whole listing, not just the match, so callers can find the match's siblings. It is
// empty when no viewable window has a wanted control.
std::vector<ProbeControl> TopmostListingWith(XDriver& driver, const std::function<bool(const ProbeControl&)>& wanted) {
    const std::vector<Window> windows = driver.TopLevelWindows();
    // They come bottom to top: look at the topmost first.
    for (auto w = windows.rbegin(); w != windows.rend(); ++w) {
        if (!driver.Viewable(*w)) continue;
        std::vector<ProbeControl> listing = ReadUiProbe(driver, *w);
        if (std::any_of(listing.begin(), listing.end(), wanted)) return listing;
    }
    return {};
}

std::vector<ProbeControl> FindProbeListing(XDriver& driver, const std::string& name) {
    return TopmostListingWith(driver, [&](const ProbeControl& c) { return c.name == name; });
}

// If several controls share the name, this returns only the first in the listing.
std::optional<ProbeControl> FindProbeControl(XDriver& driver, const std::string& name) {
    for (const ProbeControl& c : FindProbeListing(driver, name))
        if (c.name == name) return c;
    return std::nullopt;
}

// Reads the listing again on each pump round until the control is found and `accept`, when given,
// takes it, or until the timeout runs out.
std::optional<ProbeControl> WaitForProbeControl(XDriver& driver, const std::string& name,
                                                std::chrono::milliseconds timeout,
                                                const std::function<bool(const ProbeControl&)>& accept) {
    std::optional<ProbeControl> found;
    PumpUntil([] {},
              [&] {
                  found = FindProbeControl(driver, name);
                  return found && (!accept || accept(*found));
              },
              timeout);
    // After a timeout, `found` may still hold a control that `accept` rejected. This check turns
    // it into nullopt, so callers never get a rejected control.
    if (found && accept && !accept(*found)) return std::nullopt;
    return found;
}

bool ClickProbeControl(XDriver& driver, const std::string& name, std::chrono::milliseconds timeout) {
    // A control laid out with no room (a page being switched in) cannot
    // take the click yet.
    const std::optional<ProbeControl> c = WaitForProbeControl(
        driver, name, timeout, [](const ProbeControl& p) { return p.right > p.left && p.bottom > p.top; });
    // False, with no click, when no control of positive width and height appeared in time.
    if (!c) return false;
    driver.Click(c->CenterX(), c->CenterY());
    return true;
}

}  // namespace tavrik::test
