/*
 * Lists the files a conversion will write and finds the first clash among them or with the files
 * it reads. filesWrittenBy gives each path a role, and findWrittenFileClash builds its messages
 * from those roles, so their wording has to fit after "The". The clash search looks at the disk
 * only to resolve paths and identify files. An unreadable or absent file is not an error here, as
 * most outputs do not exist yet.
 */
#include "conversion/WrittenFiles.h"

#include "outputs/ObjWriter.h"
#include "outputs/PictureRendering.h"
#include "outputs/SameFile.h"

#include <filesystem>
#include <map>
#include <optional>
#include <system_error>
#include <utility>

#include <sys/stat.h>

namespace orbiscribe {

namespace fs = std::filesystem;

namespace {

// Changes an ASCII letter only, whatever the locale: "the output file a.png" becomes "The output
// file a.png".
std::string capitalised(std::string text)
{
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

// The path made absolute, with every existing link in it resolved.
fs::path resolved(const std::string& path)
{
    // The error_code overloads keep a bad path from throwing; it is then compared by its spelling
    // alone. The path is made absolute first because weakly_canonical can leave a relative path
    // relative when its first part does not exist.
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    if (error)
        return fs::path(path).lexically_normal();
    const fs::path canonical = fs::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal() : canonical;
}

} // namespace

std::vector<WrittenFile> filesWrittenBy(const ConversionSettings& settings)
{
    const std::string& output = settings.outputFileName;
    std::vector<WrittenFile> files{{output, "output file " + output}};
    const OutputFormat* format = settings.outputFormat;
    // Without a format, or with one that has no companion, the list holds just the output itself.
    if (format && format->companionPath) {
        const std::string companion = format->companionPath(output);
        files.push_back({companion, std::string(format->companionRole) + " " + companion + " of " + output});
    }
    if (format && format->picture && settings.picture.keepScene) {
        const std::string scene = keptSceneName(output);
        files.push_back({scene, "scene " + scene + " kept beside " + output});
    }
    return files;
}

std::string findWrittenFileClash(const std::vector<WrittenFile>& written, const std::string& input,
                                 const std::string& parameters)
{
    // The files the run reads are checked first, for the whole list, so a threatened input is
    // reported before two outputs that coincide.
    for (const WrittenFile& file : written) {
        if (namesSameFile(file.path, input))
            return "The " + file.role + " is the input file " + input +
                   "; writing it would destroy the input. Choose another output file.";
        if (namesSameFile(file.path, parameters))
            return "The " + file.role + " is the parameter file " + parameters +
                   "; writing it would destroy the parameters. Choose another output file.";
    }
    // Each file by its resolved path and, where it exists, by its device and
    // inode: a batch may write thousands of files.
    std::map<fs::path, std::size_t> byPath;
    // The path map finds clashes between files that do not exist yet; this one finds hard links,
    // whose paths differ. The device is part of the key because an inode number is unique only
    // within one file system.
    std::map<std::pair<dev_t, ino_t>, std::size_t> byInode;
    for (std::size_t k = 0; k < written.size(); ++k) {
        std::optional<std::size_t> earlier;
        // emplace leaves an existing entry alone, so on a clash the iterator leads to the index of
        // the earlier file.
        const auto [atPath, newPath] = byPath.emplace(resolved(written[k].path), k);
        if (!newPath)
            earlier = atPath->second;
        struct stat info {};
        // stat follows links and fails for a file not there yet, which then has its path as its
        // only key. If b.png is a hard link to a.png, the paths differ, but at k = 1 the inode is
        // already present and earlier becomes 0.
        if (!earlier && ::stat(written[k].path.c_str(), &info) == 0) {
            const auto [atInode, newInode] = byInode.emplace(std::pair{info.st_dev, info.st_ino}, k);
            if (!newInode)
                earlier = atInode->second;
        }
        if (earlier)
            return capitalised("the " + written[*earlier].role) + " and the " + written[k].role +
                   " are one file; one would replace the other. Choose other output names.";
    }
    return {};
}

} // namespace orbiscribe
