#include "hash.h"

#include <openssl/evp.h>

#include <memory>

namespace sys {

namespace {

const EVP_MD* Digest(unsigned algorithm) {
  switch (algorithm) {
    case kHashMd5: return EVP_md5();
    case kHashSha1: return EVP_sha1();
    case kHashSha256: return EVP_sha256();
    case kHashSha384: return EVP_sha384();
    case kHashSha512: return EVP_sha512();
    default: return nullptr;
  }
}

}  // namespace

rt::Bytes HashData(unsigned algorithm, std::span<const std::uint8_t> data) {
  const EVP_MD* md = Digest(algorithm);
  if (!md) return {};
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  rt::Bytes value(EVP_MAX_MD_SIZE);
  unsigned size = 0;
  if (!ctx || EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), data.data(), data.size()) != 1 ||
      EVP_DigestFinal_ex(ctx.get(), value.data(), &size) != 1)
    return {};
  value.resize(size);
  return value;
}

}  // namespace sys
