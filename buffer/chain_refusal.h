#pragma once
#include <cstdint>
#include <string>

#include "buffer/record_transfer.h"
#include "engine/prom_chain.h"

// The refusals of a file larger than what it is loaded for, in a chain's words. A chain's file
// that does not fit is refused whole, where one part's keeps the load warnings it always had.

// The file `fileName` loaded into the whole chain's buffer, its data reaching beyond it: both
// sizes, and the chain extended by parts of its last type that would take it. Empty when the
// file fits.
std::string ChainRefusal(const LoadResult& loaded, const std::string& fileName, const PromChain& chain);

// A part's own file, loaded into the slice of slot `index` alone: both sizes and the slot.
// Empty when the file fits.
std::string SlotRefusal(const LoadResult& loaded, const std::string& fileName, const PromChain& chain,
                        size_t index);

// The option that gives the shortest chain of `part`'s type holding `bytes`: "--chain
// XC17256D*3"; empty when no chain of kMostChainParts parts holds them.
std::string ShortestChainOption(const PromDevice& part, uint64_t bytes);
