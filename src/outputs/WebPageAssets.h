#pragma once

#include <string_view>

namespace orbiscribe {

// What every .html output inlines, compiled into the program at build time
// (src/outputs/webpage/: 3Dmol.js from npm, pinned by its package.json and
// package-lock.json, and the page's own script and style). A build configured
// with -DORBISCRIBE_HTML=OFF has none: `available` is false and the texts
// are empty.
struct WebPageAssets {
    bool available = false;
    std::string_view libraryName;    // "3Dmol.js"
    std::string_view libraryVersion; // as npm installed it
    std::string_view library;        // the minified library, holding no "</script"
    std::string_view libraryLicence; // its LICENSE file
    std::string_view pageScript;     // webpage/orbital-page.js
    std::string_view pageStyle;      // webpage/orbital-page.css
    std::string_view libraryHash;    // "sha256-..." of `library`, for the page's Content-Security-Policy
    std::string_view pageScriptHash; // likewise of `pageScript`
};

const WebPageAssets& webPageAssets();

} // namespace orbiscribe
