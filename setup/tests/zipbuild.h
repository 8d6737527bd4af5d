// Builds small ZIP archives in memory for the native tests, the one way every test makes
// them, and records where each record lies so a test can damage one field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kztest {

struct Spec {
  std::string name;
  std::string data;
  uint16_t method = 8;  // 0 stored, 8 Deflate
  uint16_t madeBy = (3 << 8) | 20;
  uint32_t attrs = 0100644u << 16;
};

// A well-formed archive plus where its records lie.
struct Built {
  std::string bytes;
  std::vector<size_t> local;    // offset of each local header
  std::vector<size_t> central;  // offset of each central directory record
  size_t end = 0;               // offset of the end record
};

Built build(const std::vector<Spec>& specs);

// Stored members with the names given, each holding its own name; a name ending in "/" is a
// folder entry with a Unix folder mode and no data.
std::string storedZip(const std::vector<std::string>& names);

std::string deflateRaw(const std::string& in);

void put16(std::string& s, uint32_t v);
void put32(std::string& s, uint32_t v);
void set16(std::string& s, size_t at, uint32_t v);
void set32(std::string& s, size_t at, uint32_t v);
uint32_t get32(const std::string& s, size_t at);

}  // namespace kztest
