#include "utilitylib/numeric.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <utility>

#include "utilitylib/calendar.hpp"
#include "utilitylib/channels.hpp"
#include "utilitylib/formatted.hpp"
#include "utilitylib/free_form.hpp"
#include "utilitylib/slots.hpp"

namespace utilitylib {

namespace {

// The count a routine works with: the caller's count, cut to the shortest of
// the arrays it names so that no element outside them is touched.
std::int32_t count_within(std::int32_t n, std::initializer_list<std::size_t> sizes) {
  if (n <= 0) return n;
  const std::size_t limit = std::min(std::min(sizes), static_cast<std::size_t>(n));
  return static_cast<std::int32_t>(limit);
}

// The window of the running mean at point i: its first point and its
// length, shrinking to one point at both ends.
struct mean_window {
  std::int32_t first;
  std::int32_t length;
};

mean_window window_of(std::int32_t i, std::int32_t nbp, std::int32_t nlis) {
  std::int32_t nlisv = nlis;
  if (i <= nlis / 2) nlisv = 2 * i - 1;
  if (i > nbp - nlis / 2) nlisv = 2 * (nbp - i) + 1;
  return {i - nlisv / 2, nlisv};
}

// The running mean of lissage over the K series x[a][0..nbp), in place, for
// 2 <= nlis <= nbp/2 (every window then lies inside the series). Each mean is
// the sum of its window taken from its first point to its last, starting
// from 0, then divided by the window's length; point i is stored before the
// window of point i+1 is summed, so that window sees it.
//
// The window of point i holds, in its order, points already smoothed (up to
// i-2), point i-1 just smoothed and the raw points from i on. Only the last
// part has to wait for point i-1, so the first part of the next window
// (its points up to i-1) is summed alongside it: every sum still adds the
// same numbers in the same order, only the two sums share the time. The K
// series share the windows and are summed side by side for the same reason:
// each series has sums of its own, so none of them changes.
template <std::size_t K>
void running_means(const std::array<float*, K>& x, std::int32_t nbp, std::int32_t nlis) {
  // Calls f(a) for a = 0 to K-1, written out at compile time so that the
  // sums of the series stay in registers.
  const auto each = [](auto f) {
    [&]<std::size_t... A>(std::index_sequence<A...>) { (f(A), ...); }(std::make_index_sequence<K>{});
  };
  // The sum so far of the window of point i: 0 and its points up to i-2.
  std::array<float, K> head{};
  for (std::int32_t i = 1; i <= nbp; ++i) {
    const mean_window w = window_of(i, nbp, nlis);
    std::array<float, K> sum = head;
    if (w.first <= i - 1) each([&](std::size_t a) { sum[a] += x[a][i - 2]; });
    // Points i to the window's last, still raw.
    const std::int32_t tail = i - 1;
    const std::int32_t tail_count = w.first + w.length - i;
    // Points of the next window up to i-1, all smoothed already.
    const std::int32_t next = (i < nbp ? window_of(i + 1, nbp, nlis).first : i) - 1;
    const std::int32_t next_count = i - 1 - next;
    const std::int32_t both = std::min(tail_count, next_count);
    std::array<float, K> next_sum{};
    std::int32_t k = 0;
    for (; k < both; ++k) {
      each([&](std::size_t a) {
        sum[a] += x[a][tail + k];
        next_sum[a] += x[a][next + k];
      });
    }
    for (std::int32_t j = k; j < tail_count; ++j) each([&](std::size_t a) { sum[a] += x[a][tail + j]; });
    for (std::int32_t j = k; j < next_count; ++j) {
      each([&](std::size_t a) { next_sum[a] += x[a][next + j]; });
    }
    each([&](std::size_t a) { x[a][i - 1] = sum[a] / static_cast<float>(w.length); });
    head = next_sum;
  }
}

// The refusals of lissage: the line and the code, 0 when nlis is accepted
// for nbp points.
std::int32_t refusal(std::int32_t nbp, std::int32_t nlis) {
  if (nlis > nbp / 2) {
    write_formatted(6,
                    "(1x,'*** lissage: nlis >nbp/2, lissage impossible',                 "
                    "' nlis=',i6,' nbp=',i6)",
                    nlis, nbp);
    return 1;
  }
  if (nlis <= 1) {
    write_formatted(6,
                    "(1x,'*** lissage: nlis <2, lissage impossible',                 "
                    "' nlis=',i6,' nbp=',i6)",
                    nlis, nbp);
    return 2;
  }
  return 0;
}

// True when the first n values of two series share any element.
bool overlap(std::span<const float> a, std::span<const float> b, std::int32_t n) {
  const auto count = static_cast<std::size_t>(n);
  const std::less<const float*> before;
  return before(a.data(), b.data() + count) && before(b.data(), a.data() + count);
}

}  // namespace

void arrlin(std::span<const float> x, std::int32_t n, float a, float b, std::span<float> y) {
  const std::int32_t m = count_within(n, {x.size(), y.size()});
  for (std::int32_t i = 1; i <= m; ++i) y[i - 1] = a * x[i - 1] + b;
}

void arrsom(std::span<const float> x, std::span<const float> y, std::int32_t n,
            std::span<float> z) {
  const std::int32_t m = count_within(n, {x.size(), y.size(), z.size()});
  for (std::int32_t i = 1; i <= m; ++i) z[i - 1] = x[i - 1] + y[i - 1];
}

void arrdif(std::span<const float> x, std::span<const float> y, std::int32_t n,
            std::span<float> z) {
  const std::int32_t m = count_within(n, {x.size(), y.size(), z.size()});
  for (std::int32_t i = 1; i <= m; ++i) z[i - 1] = x[i - 1] - y[i - 1];
}

void arrpro(std::span<const float> x, std::span<const float> y, std::int32_t n,
            std::span<float> z) {
  const std::int32_t m = count_within(n, {x.size(), y.size(), z.size()});
  for (std::int32_t i = 1; i <= m; ++i) z[i - 1] = x[i - 1] * y[i - 1];
}

void arrset(std::span<float> x, std::int32_t n, float v) {
  const std::int32_t m = count_within(n, {x.size()});
  for (std::int32_t i = 1; i <= m; ++i) x[i - 1] = v;
}

void arrgen(std::span<float> x, std::int32_t n, float step) {
  const std::int32_t m = count_within(n, {x.size()});
  for (std::int32_t i = 1; i <= m; ++i) x[i - 1] = step * static_cast<float>(i);
}

void vec_xyz(std::span<const float> vecti, std::span<float> xini, std::span<float> yini,
             std::span<float> zini, std::int32_t n) {
  const std::int32_t m = count_within(n, {vecti.size() / 3, xini.size(), yini.size(), zini.size()});
  for (std::int32_t i = 1; i <= m; ++i) {
    const std::size_t k = 3 * slot_of(i);
    xini[i - 1] = vecti[k];
    yini[i - 1] = vecti[k + 1];
    zini[i - 1] = vecti[k + 2];
  }
}

void xyz_vec(std::span<const float> xini, std::span<const float> yini,
             std::span<const float> zini, std::span<float> vecti, std::int32_t n) {
  const std::int32_t m = count_within(n, {xini.size(), yini.size(), zini.size(), vecti.size() / 3});
  for (std::int32_t i = 1; i <= m; ++i) {
    const std::size_t k = 3 * slot_of(i);
    vecti[k] = xini[i - 1];
    vecti[k + 1] = yini[i - 1];
    vecti[k + 2] = zini[i - 1];
  }
}

void lissage(std::span<float> x, std::int32_t nbp, std::int32_t nlis, std::int32_t& ierr) {
  // A count beyond the array would make the windows reach past it: the tests
  // judge the points there are.
  nbp = count_within(nbp, {x.size()});
  ierr = refusal(nbp, nlis);
  if (ierr == 0) running_means<1>({x.data()}, nbp, nlis);
}

void lissage_xyz(std::span<float> x, std::span<float> y, std::span<float> z, std::int32_t nbp,
                 std::int32_t nlis, std::int32_t& ierrx, std::int32_t& ierry,
                 std::int32_t& ierrz) {
  const std::int32_t m = count_within(nbp, {x.size(), y.size(), z.size()});
  // Series of other counts, or sharing elements, are smoothed one after the
  // other, as lissage on each in turn would; so are refused ones, for their
  // lines.
  const bool apart = m <= 0 || (!overlap(x, y, m) && !overlap(x, z, m) && !overlap(y, z, m));
  const bool same_count = count_within(nbp, {x.size()}) == m &&
                          count_within(nbp, {y.size()}) == m && count_within(nbp, {z.size()}) == m;
  if (!apart || !same_count || nlis > m / 2 || nlis <= 1) {
    lissage(x, nbp, nlis, ierrx);
    lissage(y, nbp, nlis, ierry);
    lissage(z, nbp, nlis, ierrz);
    return;
  }
  ierrx = 0;
  ierry = 0;
  ierrz = 0;
  running_means<3>({x.data(), y.data(), z.data()}, m, nlis);
}

void subtrend(std::span<float> x, std::span<float> work, std::int32_t n, std::int32_t nlis,
              std::int32_t& ierr) {
  const std::int32_t m = count_within(n, {x.size(), work.size()});
  for (std::int32_t i = 1; i <= m; ++i) work[i - 1] = x[i - 1];
  lissage(work, m, nlis, ierr);
  // Subtracted whatever ierr says: a refused smoothing leaves the copy, so x becomes 0.
  arrdif(x, work, m, x);
}

namespace {

// Hour, minute, second and millisecond of a millisecond-of-day time, as the
// four successive integers of a report line.
std::array<std::int32_t, 4> hmsms(std::int32_t milday) {
  std::array<std::int32_t, 4> t{};
  comildayinv(milday, t[0], t[1], t[2], t[3]);
  return t;
}

void interpo_header() { write_free(6, "***utilitylib/interpo: interpollation impossible"); }

// A gap of two 32-bit times can exceed the 32-bit range; it is then reported
// as the largest integer, which is above every tolerance.
std::int32_t saturated(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

void interpo(std::span<const float> tab1, std::span<const std::int32_t> mils1, std::int32_t n1,
             std::span<float> tab2, std::span<const std::int32_t> mils2, std::int32_t n2,
             std::int32_t itol, std::int32_t& ierr) {
  ierr = 0;
  n1 = count_within(n1, {tab1.size(), mils1.size()});
  n2 = count_within(n2, {tab2.size(), mils2.size()});
  if (n1 <= 1) {
    interpo_header();
    write_free(6, "   n1=", n1);
    ierr = 1;
    return;
  }
  if (n2 <= 1) {
    interpo_header();
    write_free(6, "   n2=", n2);
    ierr = 2;
    return;
  }
  arrset(tab2, n2, 0.0f);
  for (std::int32_t i = 1; i <= n2; ++i) {
    const std::int32_t mti = mils2[i - 1];
    std::int32_t j = 2;
    while (j <= n1 && mils1[j - 1] < mti) ++j;
    if (j > n1) {
      interpo_header();
      write_free(6, "   for i= ", i, " in tab2, time ", mti, " is out of time range of tab1: ",
                 mils1[0], " - ", mils1[n1 - 1]);
      write_free(6, "time ", hmsms(mti), " is out of interval :");
      write_free(6, "     ", hmsms(mils1[0]), " - ", hmsms(mils1[n1 - 1]));
      ierr = 3;
      write_free(6, "anomalie ", ierr, " bornes temps1 mal adaptees au temps2");
      return;
    }
    const std::int32_t j1 = j - 1;
    const std::int32_t j2 = j;
    const std::int32_t mtj1 = mils1[j1 - 1];
    const std::int32_t mtj2 = mils1[j2 - 1];
    if (mti > mtj2 || mti < mtj1) {
      interpo_header();
      write_free(6, "   for i= ", i, " in tab2, time ", mti, " is out of time range ", mtj1,
                 " - ", mtj2);
      write_free(6, "time ", hmsms(mti), "is out of interval :");
      write_free(6, "     ", hmsms(mtj1), " - ", hmsms(mtj2));
      ierr = 4;
      write_free(6, "anomalie ", ierr, " mauvais cadre pour temps1");
      return;
    }
    // Here mtj1 <= mti <= mtj2, so both differences are at least 0; they are
    // formed in 64 bits since two 32-bit times may lie more than 2^31 apart.
    const std::int64_t mdtj = static_cast<std::int64_t>(mtj2) - mtj1;
    const std::int64_t mdti = static_cast<std::int64_t>(mti) - mtj1;
    if (mdtj > itol) {
      interpo_header();
      write_free(6, "   for i= ", i, " in tab2, at time ", mti, " HMSmS=", hmsms(mti));
      write_free(6, "   delta T=", saturated(mdtj), " = ", mtj2, "-", mtj1, " for j1,j2=", j1, j2);
      write_free(6, "   est plus grand que ", itol);
      ierr = 5;
      write_free(6, "anomalie ", ierr, " tolerence trop petite");
      return;
    }
    // Two equal neighbouring times would divide 0 by 0: the point takes the
    // value at that time instead.
    if (mdtj == 0) {
      tab2[i - 1] = tab1[j1 - 1];
      continue;
    }
    tab2[i - 1] = tab1[j1 - 1] + (tab1[j2 - 1] - tab1[j1 - 1]) * static_cast<float>(mdti) /
                                     static_cast<float>(mdtj);
  }
}

void modpha(std::complex<float> c, float& amod, float& phase) {
  amod = std::abs(c);
  // The offset gives a zero value a defined phase of 45 degrees.
  const float yi = c.imag() + 1e-36f;
  const float xr = c.real() + 1e-36f;
  phase = std::atan2(yi, xr) / 0.017453292f;
}

namespace {

// The generator's constants: three congruential generators and the two
// single-precision reciprocals that build a table entry.
constexpr std::int32_t m1 = 259200;
constexpr std::int32_t ia1 = 7141;
constexpr std::int32_t ic1 = 54773;
constexpr float rm1 = 3.8580247e-6f;
constexpr std::int32_t m2 = 134456;
constexpr std::int32_t ia2 = 8121;
constexpr std::int32_t ic2 = 28411;
constexpr float rm2 = 7.4373775e-6f;
constexpr std::int32_t m3 = 243000;
constexpr std::int32_t ia3 = 4561;
constexpr std::int32_t ic3 = 51349;

// The generator's state, kept for the whole run.
struct ran_state {
  bool iff = false;
  std::array<float, 97> r{};
  std::int32_t ix1 = 0;
  std::int32_t ix2 = 0;
  std::int32_t ix3 = 0;
};
ran_state state;

// Every state stays within (-m, m) of its generator, so the products fit in
// 32 bits; the remainder has the sign of the dividend.
std::int32_t step1(std::int32_t ix) { return (ia1 * ix + ic1) % m1; }
std::int32_t step2(std::int32_t ix) { return (ia2 * ix + ic2) % m2; }
std::int32_t step3(std::int32_t ix) { return (ia3 * ix + ic3) % m3; }

float entry(std::int32_t ix1, std::int32_t ix2) {
  return (static_cast<float>(ix1) + static_cast<float>(ix2) * rm2) * rm1;
}

bool seeded = false;

}  // namespace

void randgen71(float& ran, std::int32_t& idum) {
  if (idum < 0 || !state.iff) {
    state.iff = true;
    // Formed in 64 bits: a seed near the most negative integer would overflow.
    state.ix1 = static_cast<std::int32_t>((static_cast<std::int64_t>(ic1) - idum) % m1);
    state.ix1 = step1(state.ix1);
    state.ix2 = state.ix1 % m2;
    state.ix1 = step1(state.ix1);
    state.ix3 = state.ix1 % m3;
    for (std::int32_t j = 1; j <= 97; ++j) {
      state.ix1 = step1(state.ix1);
      state.ix2 = step2(state.ix2);
      state.r[j - 1] = entry(state.ix1, state.ix2);
    }
    idum = 1;
  }
  state.ix1 = step1(state.ix1);
  state.ix2 = step2(state.ix2);
  state.ix3 = step3(state.ix3);
  const std::int32_t j = 1 + (97 * state.ix3) / m3;
  if (j > 97 || j < 1) stop("*** randgen71 : j > 97 or < 1");
  ran = state.r[j - 1];
  state.r[j - 1] = entry(state.ix1, state.ix2);
}

void crandom01(float& x, float a) {
  float ran = 0.0f;
  std::int32_t idum = -453;
  if (!seeded) {
    seeded = true;
    randgen71(ran, idum);
  }
  idum = 1;
  randgen71(ran, idum);
  x = a * ran;
}

}  // namespace utilitylib
