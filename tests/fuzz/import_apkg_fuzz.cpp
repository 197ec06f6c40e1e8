// The companion's reader of deck packages. The first byte says how the
// rest becomes a package: the collection of the older layout, the
// current layout's zstd-compressed collection, or the whole archive as it
// is; every other input is imported with --history, its review log read
// too. Nothing crashes or writes outside its files, a package that does
// not import writes nothing, and info on it ends as import does.
#include <zip.h>
#include <zstd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/fuzz/import_round_trip.h"

namespace {

std::string Zip(const std::string& name, const std::string& data) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* archive = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* zip = zip_open_from_source(archive, ZIP_TRUNCATE, &error);
  zip_source_keep(archive);
  zip_file_add(zip, name.c_str(), zip_source_buffer(zip, data.data(), data.size(), 0), 0);
  zip_close(zip);
  std::string bytes;
  if (zip_source_open(archive) == 0) {
    zip_source_seek(archive, 0, SEEK_END);
    bytes.resize(static_cast<std::size_t>(zip_source_tell(archive)));
    zip_source_seek(archive, 0, SEEK_SET);
    zip_source_read(archive, bytes.data(), bytes.size());
    zip_source_close(archive);
  }
  zip_source_free(archive);
  zip_error_fini(&error);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string package;
  switch (data[0] % 3) {
    case 0:
      package = Zip("collection.anki2", rest);
      break;
    case 1: {
      std::string packed(ZSTD_compressBound(rest.size()), '\0');
      packed.resize(ZSTD_compress(packed.data(), packed.size(), rest.data(), rest.size(), 1));
      package = Zip("collection.anki21b", packed);
      break;
    }
    default:
      package = rest;
  }
  const std::string base = fuzz::SandboxRoot() + "/apkg";
  fuzz::MakeHostDirectory(base);
  fuzz::ClearDirectory(base);
  const std::string input = base + "/deck.apkg", output = base + "/DECK.VLX";
  fuzz::WriteHostFile(input, package);
  std::string errors;
  // Every other input also brings its review log in, to a history of its
  // own (removed after, so that no run reads the ones before). Its folder
  // is there already and drive C (where the quiz directory is looked for)
  // is one of the sandbox's: the file calls would otherwise make each
  // folder of their paths, which the guard refuses outside the sandbox,
  // there or not.
  const bool history = (data[0] / 3) % 2 == 1;
  if (history) {
    for (const char* d : {"/xdg-state", "/xdg-state/veltrix"}) fuzz::MakeHostDirectory(fuzz::SandboxRoot() + d);
    fuzz::UseDrive('C');
  }
  std::vector<std::string> args = {"import", input, "-o", output};
  if (history) args.push_back("--history");
  const int imported = fuzz::Companion(args, errors);
  if (history) std::remove((fuzz::SandboxRoot() + "/xdg-state/veltrix/history.tsv").c_str());
  if (imported != 0 && fuzz::HostExists(output))
    fuzz::Fail("a failed package import (exit %d) wrote %s", imported, output.c_str());
  if (imported != 0 && imported != 1) fuzz::Fail("package import gave exit %d: %s", imported, errors.c_str());
  const int info = fuzz::Companion({"info", input}, errors);
  if (info != 0 && info != 1) fuzz::Fail("info gave exit %d: %s", info, errors.c_str());
  return 0;
}
