#pragma once
#include <string>
#include <vector>

#include "catalog/device_catalog.h"

// A catalogue type by name, in any case: the entry's whole name, or one of the names an entry
// joins with " or " ("XC1765X" finds "XC1765X or XC1765EL"). nullptr when none matches.
const PromDevice* FindDeviceType(const DeviceCatalog& catalog, const std::string& name);

// The catalogue names (each of an entry's " or " names on its own) nearest to `name` by the
// characters one would change, add or drop, nearest first, at most `count` of them.
std::vector<std::string> NearestDeviceNames(const DeviceCatalog& catalog, const std::string& name, size_t count);

// The name a command line gives the type by: the first of its " or " names.
std::string CommandLineName(const PromDevice& type);
