#include "catalog/device_names.h"

#include <algorithm>
#include <cctype>
#include <numeric>

namespace {

constexpr char kSeparator[] = " or ";

char Upper(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) { return Upper(x) == Upper(y); });
}

// The names an entry joins with " or ", each on its own.
std::vector<std::string> NamesOf(const std::string& entryName) {
    std::vector<std::string> names;
    const std::string separator = kSeparator;
    size_t start = 0;
    while (true) {
        const size_t end = entryName.find(separator, start);
        names.push_back(entryName.substr(start, end - start));
        if (end == std::string::npos) {
            return names;
        }
        start = end + separator.size();
    }
}

bool NameMatches(const std::string& entryName, const std::string& wanted) {
    if (SameNameIgnoringCase(entryName, wanted)) {
        return true;
    }
    const std::vector<std::string> names = NamesOf(entryName);
    return std::any_of(names.begin(), names.end(),
                       [&wanted](const std::string& name) { return SameNameIgnoringCase(name, wanted); });
}

// Characters changed, added or dropped to turn one name into the other, case aside.
size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    std::iota(row.begin(), row.end(), size_t{0});
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (Upper(a[i - 1]) == Upper(b[j - 1]) ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

const PromDevice* FindDeviceType(const DeviceCatalog& catalog, const std::string& name) {
    for (size_t i = 0; i < catalog.GetCount(); ++i) {
        if (NameMatches(catalog.GetAt(i).name, name)) {
            return &catalog.GetAt(i);
        }
    }
    return nullptr;
}

std::vector<std::string> NearestDeviceNames(const DeviceCatalog& catalog, const std::string& name, size_t count) {
    std::vector<std::pair<size_t, std::string>> ranked;
    for (size_t i = 0; i < catalog.GetCount(); ++i) {
        for (std::string& candidate : NamesOf(catalog.GetAt(i).name)) {
            ranked.emplace_back(EditDistance(name, candidate), std::move(candidate));
        }
    }
    // Catalogue order among names equally near.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> nearest;
    for (size_t i = 0; i < ranked.size() && i < count; ++i) {
        nearest.push_back(ranked[i].second);
    }
    return nearest;
}

std::string CommandLineName(const PromDevice& type) {
    return type.name.substr(0, type.name.find(kSeparator));
}
