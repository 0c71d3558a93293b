// CRC-32 as zlib and PNG compute it (reflected polynomial 0xEDB88320,
// initial value and final XOR all ones): the checksum of the files the
// program keeps. Its own, so that the web page, which has no zlib, checks
// the same files the same way.
#pragma once

#include <cstddef>
#include <cstdint>

uint32_t crc32_of(const uint8_t* data, size_t size);
