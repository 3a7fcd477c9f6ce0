#include "engine/prom_chain.h"

#include <charconv>

#include "catalog/device_names.h"

namespace {

// How many parts of one type follow in the chain from `index`.
size_t RunLength(const std::vector<ChainSlot>& parts, size_t index) {
    size_t end = index + 1;
    while (end < parts.size() && parts[end].type == parts[index].type) {
        ++end;
    }
    return end - index;
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string UnknownTypeText(const std::string& name, const DeviceCatalog& catalog) {
    const std::vector<std::string> nearest = NearestDeviceNames(catalog, name, 3);
    std::string names;
    for (size_t i = 0; i < nearest.size(); ++i) {
        names += (i == 0 ? "" : i + 1 == nearest.size() ? " or " : ", ") + nearest[i];
    }
    return "unknown PROM type '" + name + "' in --chain; the nearest catalogue names are " + names +
           " ('promtool devices' lists the types)";
}

// One item of the chain: NAME or NAME*COUNT. Sets its type and how many parts it gives (a count
// too large to read is taken as one past the limit).
bool ParseItem(const std::string& item, const std::string& text, const DeviceCatalog& catalog,
               const PromDevice*& type, uint64_t& count, std::string& error) {
    const size_t star = item.find('*');
    const std::string name = Trimmed(item.substr(0, star));
    if (name.empty()) {
        error = "--chain " + text + " has an empty type name";
        return false;
    }
    type = FindDeviceType(catalog, name);
    if (!type) {
        error = UnknownTypeText(name, catalog);
        return false;
    }
    count = 1;
    if (star == std::string::npos) {
        return true;
    }
    const std::string digits = Trimmed(item.substr(star + 1));
    const auto [end, problem] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
    if (digits.empty() || problem == std::errc::invalid_argument || end != digits.data() + digits.size()) {
        error = "--chain: '" + Trimmed(item) + "' needs a count of parts after the *";
        return false;
    }
    if (problem != std::errc()) {
        count = kMostChainParts + 1;
    } else if (count == 0) {
        error = "--chain: '" + Trimmed(item) + "' gives no part: a count goes from 1";
        return false;
    }
    return true;
}

}  // namespace

PromChain::PromChain(const std::vector<const PromDevice*>& types) {
    uint32_t first = 0;
    for (const PromDevice* type : types) {
        parts.push_back({type, first, type->sizeBits / 8});
        first += type->sizeBits / 8;
    }
}

PromChain::PromChain(const PromDevice& type, size_t count)
    : PromChain(std::vector<const PromDevice*>(count, &type)) {}

size_t PromChain::SlotHolding(uint64_t offset) const {
    size_t index = 0;
    while (index + 1 < parts.size() && offset >= parts[index].End()) {
        ++index;
    }
    return index;
}

std::string PromChain::OptionText() const {
    std::string text;
    for (size_t index = 0; index < parts.size();) {
        const size_t run = RunLength(parts, index);
        if (!text.empty()) {
            text += ',';
        }
        text += CommandLineName(*parts[index].type);
        if (run > 1) {
            text += '*';
            text += std::to_string(run);
        }
        index += run;
    }
    return text;
}

std::string PromChain::PartLabel(size_t index) const {
    return "part " + std::to_string(index + 1) + " of " + std::to_string(parts.size()) + " (" +
           parts.at(index).type->name + ")";
}

std::string PromChain::WrongTypeText(const PromDevice& found, size_t index) const {
    return "the PROM is of type " + found.name + ", not the " + parts.at(index).type->name + " of part " +
           std::to_string(index + 1) + " of " + std::to_string(parts.size());
}

bool ParseChain(const std::string& text, const DeviceCatalog& catalog, PromChain& chain, std::string& error) {
    if (Trimmed(text).empty()) {
        error = "--chain needs at least one PROM type, such as --chain XC17V16,XC17V08 or --chain XC17256D*3";
        return false;
    }
    std::vector<const PromDevice*> types;
    uint64_t parts = 0;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        const PromDevice* type = nullptr;
        uint64_t count = 0;
        if (!ParseItem(text.substr(start, comma - start), text, catalog, type, count, error)) {
            return false;
        }
        parts += count;
        if (parts > kMostChainParts) {
            error = "--chain gives more than " + std::to_string(kMostChainParts) +
                    " parts: no board cascades that many, and the limit is ours";
            return false;
        }
        types.insert(types.end(), static_cast<size_t>(count), type);
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    chain = PromChain(types);
    return true;
}

uint64_t PartsNeeded(const PromDevice& type, uint64_t bytes) {
    const uint64_t slice = type.sizeBits / 8;
    return (bytes + slice - 1) / slice;
}

PromChain ChainHolding(const PromChain& chain, uint64_t bytes) {
    if (chain.Empty() || bytes <= chain.BufferBytes()) {
        return chain;
    }
    const ChainSlot& last = chain.Slot(chain.PartCount() - 1);
    const uint64_t more = PartsNeeded(*last.type, bytes - chain.BufferBytes());
    if (chain.PartCount() + more > kMostChainParts) {
        return {};
    }
    std::vector<const PromDevice*> types;
    for (const ChainSlot& slot : chain.Slots()) {
        types.push_back(slot.type);
    }
    types.insert(types.end(), static_cast<size_t>(more), last.type);
    return PromChain(types);
}
