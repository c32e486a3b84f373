// Allocation failures on demand, for the server tests that check what happens when memory runs
// out at an awkward moment. Linking failing_allocations.cpp replaces the program's operator
// new; until a test asks for failures it allocates as usual.
#pragma once

#include <limits>
#include <thread>

namespace vlet::http {

inline constexpr int kEveryAllocation = std::numeric_limits<int>::max();

// The next `count` allocations through operator new made on `thread` throw std::bad_alloc
// (kEveryAllocation: all of them, until stopped). Replaces any earlier request.
void failAllocations(std::thread::id thread, int count);

// Ends the failures; returns how many of those asked for were not spent.
int stopFailingAllocations();

}  // namespace vlet::http
