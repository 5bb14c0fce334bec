#pragma once

#include <cstddef>

// Counts the bytes the process holds on the heap, to compare the peak of one piece of work with
// the size of its input. Under AddressSanitizer it counts through the sanitizer's allocation
// hooks; otherwise this library replaces malloc and its family with counting wrappers around
// the C library's own. Other threads' allocations are counted too: measure on a quiet process.
namespace HeapPeak {

// Starts a measurement: the peak is reset to what is held now.
void start();
// Bytes held now, and the most held since start(), both less what was held at start().
std::ptrdiff_t current();
std::ptrdiff_t peak();
// Bytes allocated since start(), whatever was freed since: a piece of work that copies what it
// already holds at each step allocates a number of bytes that grows with the square of its input.
std::ptrdiff_t allocated();

} // namespace HeapPeak
