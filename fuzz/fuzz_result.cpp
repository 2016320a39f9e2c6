// A result file through its reader.
//   Input: the whole file. The header is read back, then the windows one by
//   one with tables of two panels of 300 points, until the end of the file
//   or a stop.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "utilitylib/channels.hpp"
#include "utilitylib/fixed_text.hpp"
#include "fuzz_support.hpp"
#include "rwtervoklib/rtervok.hpp"

namespace {

constexpr std::int32_t maxpts = 300;
constexpr std::int32_t maxpan = 2;

struct header_values {
  std::int32_t idset = 0, satnum = 0, iday = 0, imonth = 0, iyear = 0, ih = 0, im = 0, isec = 0;
  std::int32_t nbp = 0, nlis = 0, nbpan = 0, nbseq = 0;
  float duree = 0, fdet = 0, fc = 0, f1 = 0, f2 = 0, fe = 0, fs = 0, rasc = 0, dec = 0;
  utilitylib::fixed_text<255> fultit, projet, experi, satname, fnat, dfrom, ddcal, expemode;
  std::array<std::int32_t, 8> iselpa{};
};

struct window_values {
  std::int32_t njul = 0, iday = 0, imonth = 0, iyear = 0, ih = 0, im = 0, is = 0, ims = 0;
  std::int32_t imicro = 0, nmiss = 0, ianom = 0, ieof = 0;
  std::array<float, 3 * maxpan * maxpts> bigtab{};
  std::array<utilitylib::fixed_text<72>, maxpan> titpan;
  std::array<std::int32_t, maxpan> nbcpan{}, nbppan{}, istepan{};
  std::array<float, maxpan> dtpan{};
};

void read_file(const std::string& path) {
  static header_values h;
  static window_values w;
  utilitylib::open_channel(1, path, utilitylib::file_access::read);
  rwtervoklib::rheatervok(h.idset, h.fultit, h.projet, h.experi, h.satname, h.satnum, h.fnat,
                          h.dfrom, h.ddcal, h.iday, h.imonth, h.iyear, h.ih, h.im, h.isec, h.duree,
                          h.nbp, h.fdet, h.nlis, h.fc, h.f1, h.f2, h.iselpa, h.nbpan, h.nbseq,
                          h.expemode, h.fe, h.fs, h.rasc, h.dec);
  // The number of panels comes from the file: within the tables or not, the
  // reader must refuse what does not fit before it stores anything.
  const std::int32_t npan = h.nbpan;
  for (std::int32_t iseq = 1; iseq <= 1000; ++iseq) {
    rwtervoklib::rseqtervok(iseq, w.njul, w.iday, w.imonth, w.iyear, w.ih, w.im, w.is, w.ims,
                            w.imicro, w.bigtab, maxpts, maxpan, npan, w.titpan, w.nbcpan,
                            w.nbppan, w.dtpan, w.istepan, w.nmiss, w.ianom, w.ieof);
    if (w.ieof == 1) break;
  }
  utilitylib::close_channel(1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::scratch_file file("tervok.resu");
  fuzz::write_file(file.path, std::string_view(reinterpret_cast<const char*>(data), size));
  fuzz::bind_console();
  fuzz::guarded([] { read_file(file.path); });
  return 0;
}
