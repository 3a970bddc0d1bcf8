// Checksums, digest and Base64 over 64 MiB of pseudo-random bytes against the reference
// libraries, in one run, all on one thread: CRC-32 against zlib's crc32, SHA-1 against OpenSSL's
// SHA1, Base64 against OpenSSL's EVP_EncodeBlock / EVP_DecodeBlock, and Base64 with line breaks
// against OpenSSL's line-breaking EVP_EncodeUpdate / EVP_DecodeUpdate. The portable CRC-32
// kernel is compared with the same reference, to show what a processor without the accelerated
// instructions gets. SHA-1 is compared three ways: on the path each library picks, then with the
// SHA extensions left out on both sides, then on our portable path against OpenSSL's code for
// the x86-64 baseline. Our Base64 goes memory stream to memory stream (the output stream is sized
// once beforehand, so its growth is not measured).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "core/detail/dstruct_kernels.h"
#include "core/dstruct.h"
#include "platform/stream.h"

namespace {

using namespace zeb;

constexpr size_t kDataSize = 64u << 20;

const TBytes& Data() {
  static const TBytes data = [] {
    std::mt19937_64 generator(20240612);
    TBytes bytes(kDataSize);
    for (size_t i = 0; i < bytes.size(); i += 8) {
      const uint64_t v = generator();
      for (int b = 0; b < 8; ++b) bytes[i + b] = static_cast<uint8_t>(v >> (8 * b));
    }
    return bytes;
  }();
  return data;
}

// The streams and buffers of the Base64 cases; they live for the whole run.
struct TBase64Data {
  TMemoryStream Plain;
  TMemoryStream Text;   // without line breaks
  TMemoryStream Lines;  // with CR LF line breaks
  TMemoryStream Out;    // room for every output
  // Room for the reference's output, its 64-character lines with LF included.
  std::vector<uint8_t> Buffer = std::vector<uint8_t>(kDataSize / 48 * 65 + 128);

  TBase64Data() {
    Plain.WriteBuffer(Data().data(), static_cast<int64_t>(kDataSize));
    EncodeInto(Text, false);
    EncodeInto(Lines, true);
    Out.SetSize(static_cast<int64_t>(2 * kDataSize));
  }
  void EncodeInto(TMemoryStream& Target, bool LineBreaks) {
    Plain.SetPosition(0);
    Target.SetPosition(0);
    EncodeBase64(Plain, Target, LineBreaks);
  }
  void DecodeInto(TMemoryStream& Source) {
    Source.SetPosition(0);
    Out.SetPosition(0);
    benchmark::DoNotOptimize(DecodeBase64(Source, Out));
  }
};

TBase64Data& Base64() {
  static TBase64Data data;
  return data;
}

using TEvpEncode = std::unique_ptr<EVP_ENCODE_CTX, decltype(&EVP_ENCODE_CTX_free)>;

// OpenSSL's streaming encoder, which breaks the text into lines.
int EncodeLinesWithOpenSsl(std::span<const uint8_t> Bytes, uint8_t* Out) {
  TEvpEncode context(EVP_ENCODE_CTX_new(), EVP_ENCODE_CTX_free);
  EVP_EncodeInit(context.get());
  int written = 0, total = 0;
  EVP_EncodeUpdate(context.get(), Out, &written, Bytes.data(), static_cast<int>(Bytes.size()));
  total += written;
  EVP_EncodeFinal(context.get(), Out + total, &written);
  return total + written;
}

// OpenSSL's streaming decoder, which skips line breaks; -1 on malformed text.
int DecodeLinesWithOpenSsl(std::span<const uint8_t> Text, uint8_t* Out) {
  TEvpEncode context(EVP_ENCODE_CTX_new(), EVP_ENCODE_CTX_free);
  EVP_DecodeInit(context.get());
  int written = 0, total = 0;
  if (EVP_DecodeUpdate(context.get(), Out, &written, Text.data(), static_cast<int>(Text.size())) <
      0)
    return -1;
  total += written;
  if (EVP_DecodeFinal(context.get(), Out + total, &written) < 0) return -1;
  return total + written;
}

std::span<const uint8_t> BytesOf(TMemoryStream& Stream) {
  return {Stream.Memory(), static_cast<size_t>(Stream.Size())};
}

using TSha1Function = unsigned char* (*)(const unsigned char* Data, size_t Size,
                                         unsigned char* Digest);

// OpenSSL picks its SHA-1 code from the processor's features once, when libcrypto is loaded,
// after clearing the feature bits that OPENSSL_ia32cap names: "~A:~B" clears the bits A of
// CPUID leaf 1 (EDX in the low, ECX in the high 32 bits) and B of leaf 7 (EBX low, ECX high).
// The copy linked into this program was loaded before main, so the masked one is a second copy
// of the same libcrypto, loaded in a link-map namespace of its own while the variable is set.
TSha1Function OpenSslSha1Masked(const char* Mask) {
  Dl_info linked;
  if (dladdr(dlsym(RTLD_DEFAULT, "SHA1"), &linked) == 0) {
    std::fprintf(stderr, "cannot locate the linked libcrypto\n");
    std::exit(1);
  }
  const char* given = std::getenv("OPENSSL_ia32cap");
  const std::optional<std::string> saved = given ? std::optional<std::string>(given) : std::nullopt;
  setenv("OPENSSL_ia32cap", Mask, 1);
  void* library = dlmopen(LM_ID_NEWLM, linked.dli_fname, RTLD_NOW | RTLD_LOCAL);
  if (saved) {
    setenv("OPENSSL_ia32cap", saved->c_str(), 1);
  } else {
    unsetenv("OPENSSL_ia32cap");
  }
  void* sha1 = library ? dlsym(library, "SHA1") : nullptr;
  if (sha1 == nullptr) {
    std::fprintf(stderr, "cannot load a second libcrypto: %s\n", dlerror());
    std::exit(1);
  }
  return reinterpret_cast<TSha1Function>(sha1);
}

// The SHA extensions: CPUID leaf 7, EBX bit 29.
constexpr const char* kMaskShaExtensions = "~0:~0x20000000";
// SSSE3 (leaf 1, ECX bit 9) as well, below which OpenSSL's SHA-1 takes its code for the x86-64
// baseline, whatever else the processor offers.
constexpr const char* kMaskShaAndSsse3 = "~0x20000000000:~0x20000000";

// The fastest of our SHA-1 paths that does without the SHA extensions on this processor.
size_t FastestSha1PathWithoutShaExtensions() {
  const TKernelPaths& paths = dstruct_kernels::Sha1Paths;
  size_t path = 0;
  while (std::strcmp(paths.Name(path), "sha_ni") == 0 || !paths.Supported(path)) ++path;
  return path;
}

// SHA-1 of the data on our Path, forced for the call, against SHA-1 of a masked OpenSSL.
void RegisterSha1Pair(const std::string& Case, size_t Path, const char* Mask) {
  const TBytes& data = Data();
  const TSha1Function reference = OpenSslSha1Masked(Mask);
  TSHACode digest;
  reference(data.data(), 1000, digest.data());
  if (digest != SHA1FromBuffer(std::span(data).first(1000))) {
    std::fprintf(stderr, "the masked OpenSSL computes another SHA-1\n");
    std::exit(1);
  }
  zebbench::RegisterCalls(
      Case + " (" + dstruct_kernels::Sha1Paths.Name(Path) + " path)",
      [&data, Path] {
        dstruct_kernels::Sha1Paths.Force(Path);
        benchmark::DoNotOptimize(SHA1FromBuffer(data));
        dstruct_kernels::Sha1Paths.Release();
      },
      [&data, reference] {
        uint8_t digest[SHA_DIGEST_LENGTH];
        reference(data.data(), data.size(), digest);
        benchmark::DoNotOptimize(digest);
      });
}

void RegisterChecksums() {
  const TBytes& data = Data();
  const auto zlibCrc = [&data] { benchmark::DoNotOptimize(crc32(0, data.data(), data.size())); };
  zebbench::RegisterCalls(
      "CRC-32", [&data] { benchmark::DoNotOptimize(CRC32ofBuffer(data)); }, zlibCrc);
  zebbench::RegisterCalls(
      "CRC-32 portable kernel",
      [&data] {
        benchmark::DoNotOptimize(dstruct_kernels::Crc32Portable(~0u, data.data(), data.size()));
      },
      zlibCrc);
  zebbench::RegisterCalls(
      "SHA-1", [&data] { benchmark::DoNotOptimize(SHA1FromBuffer(data)); },
      [&data] {
        uint8_t digest[SHA_DIGEST_LENGTH];
        SHA1(data.data(), data.size(), digest);
        benchmark::DoNotOptimize(digest);
      });
  RegisterSha1Pair("SHA-1 without SHA extensions", FastestSha1PathWithoutShaExtensions(),
                   kMaskShaExtensions);
  RegisterSha1Pair("SHA-1 baseline, OpenSSL without SHA extensions and SSSE3",
                   dstruct_kernels::Sha1Paths.Count() - 1, kMaskShaAndSsse3);
}

void RegisterBase64() {
  TBase64Data& d = Base64();
  const TBytes& data = Data();
  zebbench::RegisterCalls(
      "Base64 encode", [&d] { d.EncodeInto(d.Out, false); },
      [&d, &data] {
        benchmark::DoNotOptimize(EVP_EncodeBlock(d.Buffer.data(), data.data(), data.size()));
      });
  zebbench::RegisterCalls(
      "Base64 encode, line breaks", [&d] { d.EncodeInto(d.Out, true); },
      [&d, &data] { benchmark::DoNotOptimize(EncodeLinesWithOpenSsl(data, d.Buffer.data())); });
  zebbench::RegisterCalls(
      "Base64 decode", [&d] { d.DecodeInto(d.Text); },
      [&d] {
        const std::span<const uint8_t> text = BytesOf(d.Text);
        benchmark::DoNotOptimize(
            EVP_DecodeBlock(d.Buffer.data(), text.data(), static_cast<int>(text.size())));
      });
  zebbench::RegisterCalls(
      "Base64 decode, line breaks", [&d] { d.DecodeInto(d.Lines); },
      [&d] {
        benchmark::DoNotOptimize(DecodeLinesWithOpenSsl(BytesOf(d.Lines), d.Buffer.data()));
      });
}

}  // namespace

int main(int argc, char** argv) {
  // Both decoders must read our line-broken text back to the data, or the pair compares nothing.
  TBase64Data& d = Base64();
  if (DecodeLinesWithOpenSsl(BytesOf(d.Lines), d.Buffer.data()) != static_cast<int>(kDataSize) ||
      !std::equal(Data().begin(), Data().end(), d.Buffer.begin())) {
    std::fprintf(stderr, "OpenSSL does not decode the line-broken Base64 text\n");
    return 1;
  }
  RegisterChecksums();
  RegisterBase64();
  const int status = zebbench::RunPairs(argc, argv, "zlib (CRC-32), OpenSSL (SHA-1, Base64)", 3);
  // The masked libcrypto copies crash in their own exit clean-up (OpenSSL 3.0 in a second link-map
  // namespace), so the program ends without running finalisers once its output is out.
  std::fflush(nullptr);
  std::_Exit(status);
}
