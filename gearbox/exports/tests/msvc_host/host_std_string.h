// The host's std::string, laid out and allocated as Microsoft's C++ library does it in a
// release build: declared here apart from gearbox.h, so that a layout mistake on either
// side fails the tests. Its destructor is not trivial, so that the compiler passes a string
// by value as it passes std::string: the caller builds the argument in a temporary, passes
// its address, and leaves its destruction to the callee.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "host_heap.h"

class HostString {
 public:
  // A new string of `length` characters: in place up to 15 (capacity 15); else capacity =
  // length | 15 in a block of capacity + 1 bytes, over-allocated from 4096 bytes on, the text
  // on the next multiple of 32 that leaves 8 bytes before it for the block's address.
  HostString(const char* text, size_t length);
  // Takes the other's text; the other is left empty, owning nothing.
  HostString(HostString&& other);
  HostString(const HostString&) = delete;
  HostString& operator=(const HostString&) = delete;
  HostString& operator=(HostString&&) = delete;
  ~HostString();

  // False when the heap had no block for the text.
  bool Built() const { return capacity != 0; }
  // The block that holds a long text (its start for an over-allocated one), else null.
  void* Block() const;
  const char* Text() const {
    return capacity == kInlineCapacity ? text.inline_text : text.heap_text;
  }

  static constexpr uint64_t kInlineCapacity = 15;

  union {
    char inline_text[16];
    char* heap_text;
  } text;
  uint64_t size;
  uint64_t capacity;
};

static_assert(sizeof(HostString) == 32);
static_assert(offsetof(HostString, text) == 0);
static_assert(offsetof(HostString, size) == 16);
static_assert(offsetof(HostString, capacity) == 24);
