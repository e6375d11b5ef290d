#include "platform/system/hash.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Hex(const rt::Bytes& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (std::uint8_t b : bytes) out += {kDigits[b >> 4], kDigits[b & 15]};
  return out;
}

rt::Bytes Of(const std::string& text) { return rt::Bytes(text.begin(), text.end()); }

struct Vector {
  unsigned algorithm;
  std::string input;
  std::string digest;
};

// Published test vectors of each digest.
const Vector kVectors[] = {
    {sys::kHashMd5, "", "d41d8cd98f00b204e9800998ecf8427e"},
    {sys::kHashMd5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
    {sys::kHashMd5, "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {sys::kHashSha1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {sys::kHashSha256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {sys::kHashSha384, "abc",
     "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
    {sys::kHashSha512, "abc",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd"
     "454d4423643ce80e2a9ac94fa54ca49f"},
};

TEST(Hash, PublishedVectors) {
  for (const Vector& v : kVectors)
    EXPECT_EQ(Hex(sys::HashData(v.algorithm, Of(v.input))), v.digest) << std::hex << v.algorithm << " " << v.input;
}

TEST(Hash, BytesWithZerosAndHighBitsCount) {
  const rt::Bytes data = {0x00, 0xFF, 0x00, 0x80};
  EXPECT_EQ(sys::HashData(sys::kHashMd5, data).size(), 16u);
  EXPECT_NE(sys::HashData(sys::kHashMd5, data), sys::HashData(sys::kHashMd5, rt::Bytes{0x00, 0xFF}));
}

TEST(Hash, UnknownAlgorithmGivesNothing) {
  // MD2, MD4, a MAC and numbers that name no algorithm.
  for (unsigned id : {0x8001u, 0x8002u, 0x8005u, 0u, 0xFFFFFFFFu})
    EXPECT_TRUE(sys::HashData(id, Of("abc")).empty()) << std::hex << id;
}

}  // namespace
