#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "utilitylib/channels.hpp"
#include "support/console.hpp"
#include "support/fields.hpp"
#include "utilitylib/fixed_text.hpp"
#include "utilitylib/iso_time.hpp"

namespace {

using namespace utilitylib;
namespace chr = std::chrono;

using tervok_test::console;
using tervok_test::end_status;
using tervok_test::i11;

// The text padded with blanks to n characters.
std::string pad(std::string s, std::size_t n) {
  // Resizing works both ways: a 23-character text padded to 29 gains six blanks, while a text
  // longer than n would be cut.
  s.resize(n, ' ');
  return s;
}

// One row serves both decoders: ims and imc are expected from decode_datiso, secfrac from
// decode_datisos, and the date and time fields from both.
struct decode_case {
  const char* text;
  int iyear, imonth, iday, ih, im, is, ims, imc;
  double secfrac;
};

TEST(DecodeIsoTime, ReadsByColumnWithAnyFraction) {
  const decode_case cases[] = {
      {"2007-03-23T12:34:56.123456Z", 2007, 3, 23, 12, 34, 56, 123, 456, 0.123456},
      {"2000-09-24T15:10:55.002Z", 2000, 9, 24, 15, 10, 55, 2, 0, 0.002},
      {"2007-03-23T12:34:56Z", 2007, 3, 23, 12, 34, 56, 0, 0, 0.0},
      {"2007-03-23Z", 2007, 3, 23, 0, 0, 0, 0, 0, 0.0},
      // With 'Z' in column 11 the 'T' is not looked at.
      {"2007-03-23ZT", 2007, 3, 23, 0, 0, 0, 0, 0, 0.0},
      {"2007-03-23T12:34:56.5Z", 2007, 3, 23, 12, 34, 56, 500, 0, 0.5},
      {"2007-03-23T12:34:56.999999Z", 2007, 3, 23, 12, 34, 56, 999, 999, 0.999999},
      {"2007-03-23T12:34:56.000001Z", 2007, 3, 23, 12, 34, 56, 0, 1, 0.000001},
      {"2007-03-23T12:34:56.001Z", 2007, 3, 23, 12, 34, 56, 1, 0, 0.001},
      // Nine digits: the decoder of the fraction keeps them, the integer one truncates.
      {"2007-03-23T12:34:56.123456789Z", 2007, 3, 23, 12, 34, 56, 123, 456, 0.123456789},
      // Separators are not tested; blanks inside a digit field are ignored.
      {"2007/03/23T12.34.56.123456Z", 2007, 3, 23, 12, 34, 56, 123, 456, 0.123456},
      {"2007-3 -23T 1:34:5 .25Z", 2007, 3, 23, 1, 34, 5, 250, 0, 0.25},
      {"0000-00-00T00:00:00.000000Z", 0, 0, 0, 0, 0, 0, 0, 0, 0.0},
      // A fraction in exponent form is read as written; one far beyond a
      // second saturates the milliseconds and the microseconds' difference.
      {"2007-03-23T12:34:56.5E-1Z", 2007, 3, 23, 12, 34, 56, 50, 0, 0.05},
      {"2007-03-23T12:34:56.1E10Z", 2007, 3, 23, 12, 34, 56, std::numeric_limits<int>::max(),
       std::numeric_limits<int>::min(), 1.0e9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const fixed_text<32> text = c.text;
    // No row expects -1, so a field the decoder failed to write would show up, even in rows such
    // as 2007-03-23Z where the time fields must be 0.
    int iyear = -1, imonth = -1, iday = -1, ih = -1, im = -1, is = -1, ims = -1, imc = -1;
    decode_datiso(text, iyear, imonth, iday, ih, im, is, ims, imc);
    EXPECT_EQ(std::tie(iyear, imonth, iday, ih, im, is, ims, imc),
              std::tie(c.iyear, c.imonth, c.iday, c.ih, c.im, c.is, c.ims, c.imc));
    double secfrac = -1.0;
    // The time fields already hold the right answers from the first decoder, so they are spoiled
    // again to make the second one write them itself.
    ih = im = is = -1;
    decode_datisos(text, iyear, imonth, iday, ih, im, is, secfrac);
    EXPECT_EQ(std::tie(iyear, imonth, iday, ih, im, is),
              std::tie(c.iyear, c.imonth, c.iday, c.ih, c.im, c.is));
    // Exact comparison on purpose: the fraction must be the same double as the literal, for
    // instance 0.123456789 with nine digits kept.
    EXPECT_EQ(secfrac, c.secfrac);
  }
}

// Fractions whose binary value lies just below their digits (.000249 is
// 0.00024899999999999998 in binary): the digits themselves give the
// milliseconds and microseconds, and longer fractions are truncated after
// their sixth digit. A fraction in exponent form goes by its value.
TEST(DecodeIsoTime, MillisecondsAndMicrosecondsAreTheDigitsOfTheFraction) {
  struct digits_case {
    const char* fraction;
    int ims, imc;
    double secfrac;
  };
  const digits_case cases[] = {
      {".000249", 0, 249, 0.000249},     {".000250", 0, 250, 0.00025},
      {".100001", 100, 1, 0.100001},     {".407099", 407, 99, 0.407099},
      {".1289", 128, 900, 0.1289},       {".123456", 123, 456, 0.123456},
      {".999999", 999, 999, 0.999999},   {".001", 1, 0, 0.001},
      {".57", 570, 0, 0.57},             {".0001", 0, 100, 0.0001},
      {".000580", 0, 580, 0.00058},      {".1234567", 123, 456, 0.1234567},
      {".0002489", 0, 248, 0.0002489},   {".12899999", 128, 999, 0.12899999},
      {".000249000", 0, 249, 0.000249},  {".9999999", 999, 999, 0.9999999},
      {".249E-3", 0, 249, 0.000249},     {".1289E0", 128, 900, 0.1289},
      {".407099E0", 407, 99, 0.407099},  {".2489E-3", 0, 248, 0.0002489},
  };
  for (const auto& c : cases) {
    const fixed_text<32> text{std::string("2007-03-23T12:34:38") + c.fraction + "Z"};
    SCOPED_TRACE(text.str());
    int iyear, imonth, iday, ih, im, is, ims = -1, imc = -1;
    decode_datiso(text, iyear, imonth, iday, ih, im, is, ims, imc);
    EXPECT_EQ(std::tie(ih, im, is, ims, imc), std::make_tuple(12, 34, 38, c.ims, c.imc));
    double secfrac = -1.0;
    decode_datisos(text, iyear, imonth, iday, ih, im, is, secfrac);
    EXPECT_EQ(secfrac, c.secfrac);
  }
}

// A stop that carries a text ends with status 0, so the status alone does not tell it from a
// normal end; the error text has to be compared as well.
TEST(DecodeIsoTime, BadLayoutsStopWithTheirTexts) {
  // Both decoders are held to the same three texts, so decode_datisos also stops under the name
  // DECODE_DATISO.
  const std::string no_z = "STOP DECODE_DATISO  *** ABORTED ! ERROR ON ISO DATE, NO Z    ***\n";
  const std::string layout = "STOP DECODE_DATISO  *** ABORTED ! ERROR ON ISO DATE FORMAT   ***\n";
  const std::string fraction = "STOP DECODE_DATISO ** ABORTED ! Input data have a bad format ***\n";
  struct bad_case {
    const char* text;
    // True where a report on standard output must precede the stop. The fraction that cannot be
    // read has only its stop text.
    bool lines;
    // A reference to one of the strings above, which must therefore be declared before the table
    // and outlive it.
    const std::string& err;
  };
  const bad_case cases[] = {
      {"2007-03-23T12:34:56.123456z", true, no_z},
      {"", true, no_z},
      {"2007-03-23 12:34:56.123456Z", true, layout},
      {"2007-03-23t12:34:56.123456Z", true, layout},
      {"2007-03-2T12:34:56.123456Z", true, layout},
      {"2007-03-23T12:34:5Z", true, layout},
      {"2007-03-23T12:34Z", true, layout},
      {"2007-03-23T12:34:56.12a4Z", false, fraction},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const fixed_text<29> text = c.text;
    // The report shows the text at its full width, so the expected line is built from the padded
    // 29 characters and not from c.text. For the empty text that means 29 blanks after the colon.
    const std::string lines =
        c.lines ? " *** error in decode_datiso\n ***/ BAD DATE FORMAT: " + text.str() + "\n" : "";
    // Left unset because the run is expected to end inside the call, and no value is read
    // afterwards.
    int a, b, d, e, f, g, h, k;
    double s;
    {
      console con;
      EXPECT_EQ(end_status([&] { decode_datiso(text, a, b, d, e, f, g, h, k); }), 0);
      EXPECT_EQ(con.out.str(), lines);
      EXPECT_EQ(con.err.str(), c.err);
    }
    {
      // A second console, opened after the first has gone out of scope, keeps the output of the
      // two decoders apart.
      console con;
      EXPECT_EQ(end_status([&] { decode_datisos(text, a, b, d, e, f, g, s); }), 0);
      EXPECT_EQ(con.out.str(), lines);
      EXPECT_EQ(con.err.str(), c.err);
    }
  }
}

// A fraction wider than 99 columns gets no descriptor: its format is rejected
// and the decoder stops as for a fraction it cannot read.
TEST(DecodeIsoTime, AFractionWiderThan99ColumnsStops) {
  // 20 characters up to the point, 109 digits and the Z make 130, which fits in 140. The text is
  // therefore not cut, and the width of the fraction is what causes the stop.
  const fixed_text<140> text{"2007-03-23T12:34:56." + std::string(109, '1') + "Z"};
  console con;
  int a, b, d, e, f, g, h, k;
  EXPECT_EQ(end_status([&] { decode_datiso(text, a, b, d, e, f, g, h, k); }), 0);
  EXPECT_EQ(con.out.str(), "");
  EXPECT_EQ(con.err.str(), "STOP DECODE_DATISO ** ABORTED ! Input data have a bad format ***\n");
}

// The bad characters sit in the hour, in the year (a letter O for a zero) and in the second, so
// fields on both sides of the T are covered.
TEST(DecodeIsoTime, ANonIntegerFieldEndsTheRunWithStatus2) {
  for (const char* t : {"2007-03-23T1x:34:56.123Z", "20O7-03-23Z", "2007-03-23T12:34:5x.123Z"}) {
    SCOPED_TRACE(t);
    const fixed_text<29> text = t;
    console con;
    int a, b, d, e, f, g, h, k;
    // Status 2 marks a failed numeric read, unlike the bad layouts above, which end with 0.
    EXPECT_EQ(end_status([&] { decode_datiso(text, a, b, d, e, f, g, h, k); }), 2);
    EXPECT_NE(con.err.str(), "");
    // The wording of the message is left open; it must only exist and not be one of the STOP
    // texts.
    EXPECT_EQ(con.err.str().find("STOP"), std::string::npos);
  }
}

// What one decoding gave: how it ended (-1 when it returned), the lines it
// wrote, its fields, the bits of its fraction and the fraction text.
struct decoding {
  int status = -1;
  std::string out, err;
  std::array<int, 6> fields{-7, -7, -7, -7, -7, -7};
  std::uint64_t secfrac = 0;
  std::string fraction;
  bool operator==(const decoding&) const = default;
};

template <class F>
decoding decoded(F call) {
  decoding d;
  console con;
  d.status = end_status([&] {
    double secfrac = -7.0;
    call(d.fields, secfrac, d.fraction);
    d.secfrac = std::bit_cast<std::uint64_t>(secfrac);
  });
  d.out = con.out.str();
  d.err = con.err.str();
  return d;
}

// Counts of what the texts of one comparison met, to show that each way and
// each ending was exercised.
struct tally {
  int by_columns = 0, returned = 0, stopped = 0, fatal = 0;
};

// The reading by columns against the reading through the record layer for
// one text: a text taken by columns must give exactly what the record layer
// gives, and the decoders must give for every text (stops and fatal errors
// included) exactly what the record layer gives.
void compare_ways(std::string_view text, tally& t) {
  using utilitylib::detail::decode_by_columns;
  using utilitylib::detail::decode_by_records;
  const decoding general = decoded([&](std::array<int, 6>& f, double& s, std::string& frac) {
    frac = decode_by_records(text, f[0], f[1], f[2], f[3], f[4], f[5], s);
  });
  (general.status == -1 ? t.returned : general.status == 0 ? t.stopped : t.fatal)++;

  bool taken = false;
  const decoding columns = decoded([&](std::array<int, 6>& f, double& s, std::string& frac) {
    std::string_view fraction = "unset";
    taken = decode_by_columns(text, f[0], f[1], f[2], f[3], f[4], f[5], s, fraction);
    frac = fraction;
  });
  if (taken) {
    ++t.by_columns;
    EXPECT_EQ(columns, general);
  } else {
    // Nothing is set when the text is left to the record layer.
    EXPECT_EQ(columns.fields, (std::array<int, 6>{-7, -7, -7, -7, -7, -7}));
    EXPECT_EQ(columns.secfrac, std::bit_cast<std::uint64_t>(-7.0));
    EXPECT_EQ(columns.fraction, "unset");
  }

  decoding with_secfrac = decoded([&](std::array<int, 6>& f, double& s, std::string&) {
    decode_datisos(text, f[0], f[1], f[2], f[3], f[4], f[5], s);
  });
  with_secfrac.fraction = general.fraction;
  EXPECT_EQ(with_secfrac, general);

  int ims = -7, imc = -7;
  decoding with_digits = decoded([&](std::array<int, 6>& f, double&, std::string&) {
    decode_datiso(text, f[0], f[1], f[2], f[3], f[4], f[5], ims, imc);
  });
  with_digits.secfrac = general.secfrac;
  with_digits.fraction = general.fraction;
  EXPECT_EQ(with_digits, general);
  if (taken) {
    // The first six digits of the fraction, zeros for missing ones.
    const std::string six = (general.fraction + "000000").substr(1, 6);
    EXPECT_EQ(ims, std::stoi(six.substr(0, 3)));
    EXPECT_EQ(imc, std::stoi(six.substr(3, 3)));
  }
}

// A text of the usual layout with random digits and a fraction of n digits
// (-1: none, 'Z' in column 20; -2: a date alone).
std::string usual_text(std::mt19937& rng, int n) {
  std::uniform_int_distribution<int> digit(0, 9);
  std::string text = n == -2 ? "dddd-dd-ddZ" : "dddd-dd-ddTdd:dd:dd";
  if (n >= 0) text += "." + std::string(static_cast<std::size_t>(n), 'd');
  if (n != -2) text += "Z";
  for (char& c : text) {
    if (c == 'd') c = static_cast<char>('0' + digit(rng));
  }
  return text;
}

TEST(DecodeIsoTime, ColumnsAndRecordLayerAgreeOnEveryText) {
  // Characters put in every column of the standard texts: digits, blanks,
  // signs, other separators, the letters in both cases, a byte above 127.
  const std::string replacements = "0123456789 +-.:/TZtzEeDdax\x80";
  const std::vector<std::string> standard = {
      "2007-03-23T12:34:56.123456Z", "2007-03-23T12:34:56.123Z", "2007-03-23T12:34:56Z",
      "2007-03-23Z", "2000-09-24T15:10:50.0078125Z"};
  tally t;
  for (const std::string& base : standard) {
    for (std::size_t column = 0; column < 29; ++column) {
      for (const char c : replacements) {
        std::string text = pad(base, 29);
        text[column] = c;
        SCOPED_TRACE(text);
        compare_ways(text, t);
      }
    }
  }
  EXPECT_TRUE(t.fatal > 0 && t.stopped > 0 && t.by_columns > 0);

  // Fractions of 0 to 20 digits, random and at the edges of 19 digits and
  // of 2^53 = 9007199254740992, at several declared lengths.
  std::mt19937 rng(20070323);
  const std::vector<std::string> fractions = {
      ".", ".0", ".9", ".9007199254740992", ".9007199254740993", ".9007199254740991",
      ".0000000000000000001", ".00000000000000000001", ".9999999999999999999",
      ".0009007199254740992", ".0009007199254740993", ".5000000000000000000",
      ".1000000000000000055511151231257827", ".0078125", ".000249", ".1E0", "..5", ". 5"};
  for (const std::string& fraction : fractions) {
    for (std::size_t length : {0u, 29u, 40u}) {
      std::string text = "2000-09-24T15:10:50" + fraction + "Z";
      if (length > 0) text = pad(text, std::max(length, text.size()));
      SCOPED_TRACE(text);
      compare_ways(text, t);
    }
  }
  tally usual;
  for (int n = -2; n <= 20; ++n) {
    // A point without digits is no number: it stops, as the list above shows.
    if (n == 0) continue;
    for (int k = 0; k < 150; ++k) {
      const std::string text = usual_text(rng, n);
      SCOPED_TRACE(text);
      compare_ways(k % 2 == 0 ? text : pad(text, std::max<std::size_t>(29, text.size() + 3)), usual);
    }
  }
  // The usual layout is read by columns up to 15 digits, where every value
  // is below 2^53, and also some of the random longer ones.
  EXPECT_GE(usual.by_columns, 17 * 150);
  EXPECT_EQ(usual.stopped + usual.fatal, 0);

  // Random texts with one to three characters changed anywhere, cut or
  // followed by more characters.
  std::uniform_int_distribution<int> fraction_digits(-2, 20);
  std::uniform_int_distribution<std::size_t> pick(0, replacements.size() - 1);
  std::uniform_int_distribution<int> changes(1, 3);
  std::uniform_int_distribution<int> byte(1, 255);
  tally random;
  for (int k = 0; k < 3000; ++k) {
    std::string text = usual_text(rng, fraction_digits(rng));
    if (k % 4 == 1) text += "Z 12Tz";
    std::uniform_int_distribution<std::size_t> column(0, text.size() - 1);
    for (int c = changes(rng); c > 0; --c) {
      text[column(rng)] = k % 8 == 0 ? static_cast<char>(byte(rng)) : replacements[pick(rng)];
    }
    if (k % 5 == 2) text.resize(column(rng));
    SCOPED_TRACE(text);
    compare_ways(text, random);
  }
  EXPECT_TRUE(random.fatal > 0 && random.stopped > 0 && random.by_columns > 0);
}

// An imc of -1 selects the short form of 24 characters without microseconds. The other values used
// here, 5, 999 and 1000, give the full form of 27, and a wider text is filled with blanks.
TEST(EncodeIsoTime, WritesTheFullAndTheShortForm) {
  fixed_text<29> t29;
  encode_datiso(2007, 3, 23, 1, 2, 3, 4, 5, t29);
  EXPECT_EQ(t29.str(), "2007-03-23T01:02:03.004005Z  ");
  encode_datiso(2007, 3, 23, 1, 2, 3, 4, -1, t29);
  EXPECT_EQ(t29.str(), "2007-03-23T01:02:03.004Z     ");
  fixed_text<27> t27;
  encode_datiso(2007, 12, 31, 23, 59, 59, 999, 999, t27);
  EXPECT_EQ(t27.str(), "2007-12-31T23:59:59.999999Z");
  fixed_text<24> t24;
  encode_datiso(1950, 1, 1, 0, 0, 0, 0, -1, t24);
  EXPECT_EQ(t24.str(), "1950-01-01T00:00:00.000Z");
  // Values are not range-tested: what does not fit its field is asterisks.
  encode_datiso(10000, -1, 123, 24, 60, 61, 1000, 1000, t29);
  // Year 10000 needs five columns of four, -1 and 123 need three of two, and 1000 needs four of
  // three, so these become asterisks. 24, 60 and 61 fit two columns and are written although no
  // clock shows them.
  EXPECT_EQ(t29.str(), "****-**-**T24:60:61.******Z  ");
}

TEST(EncodeIsoTime, ShortTextsStop) {
  {
    console con;
    fixed_text<24> t;
    // An imc of 0 is a real microsecond value and asks for the full form, so 24 characters are too
    // few here although the short form would fit.
    EXPECT_EQ(end_status([&] { encode_datiso(2007, 3, 23, 1, 2, 3, 4, 0, t); }), 0);
    EXPECT_EQ(con.out.str(), " *** ABORTED !\n");
    EXPECT_EQ(con.err.str(), "STOP ENCODE_DATISO  *** ABORTED ! DATISO < 27 CHARACTERS     ***\n");
  }
  {
    console con;
    // One character below the limit of 27.
    fixed_text<26> t;
    EXPECT_EQ(end_status([&] { encode_datiso(2007, 3, 23, 1, 2, 3, 4, 5, t); }), 0);
    EXPECT_EQ(con.err.str(), "STOP ENCODE_DATISO  *** ABORTED ! DATISO < 27 CHARACTERS     ***\n");
  }
  // Below 24 characters the shorter limit is reported whichever form is asked for: imc 0 would
  // need 27, yet the text still names 24. This stop also prints one more line than the other.
  for (int imc : {-1, 0}) {
    console con;
    fixed_text<20> t;
    EXPECT_EQ(end_status([&] { encode_datiso(2007, 3, 23, 1, 2, 3, 4, imc, t); }), 0);
    EXPECT_EQ(con.out.str(), " *** error in encode_datiso\n *** ABORTED !\n");
    EXPECT_EQ(con.err.str(), "STOP ENCODE_DATISO  *** ABORTED ! DATISO < 24 CHARACTERS     ***\n");
  }
}

TEST(BlankedIsoTime, BlanksTheTAndTheZ) {
  fixed_text<29> pat;
  encode_datpat(2007, 3, 23, 1, 2, 3, 4, 5, pat);
  EXPECT_EQ(pat.str(), "2007-03-23 01:02:03.004005   ");
  encode_datpat(2007, 3, 23, 1, 2, 3, 4, -1, pat);
  EXPECT_EQ(pat.str(), pad("2007-03-23 01:02:03.004", 29));
  // A 24-character datpat takes the short form whole, and the full form cut.
  fixed_text<24> p24;
  encode_datpat(2007, 3, 23, 1, 2, 3, 4, -1, p24);
  // The Z of the short form stood in column 24, so the last character is now a blank.
  EXPECT_EQ(p24.str(), "2007-03-23 01:02:03.004 ");

  // Opened here so that the check at the end of the test can show that the clean_datiso calls
  // printed nothing.
  console con;
  const fixed_text<29> iso = "2007-03-23T12:34:56.123456Z";
  clean_datiso(iso, p24);
  EXPECT_EQ(p24.str(), "2007-03-23 12:34:56.1234");
  fixed_text<8> p8;
  clean_datiso(iso, p8);
  // Cut before the T, yet no missing letter is reported: the letters are looked for in the input,
  // not in what fits the output.
  EXPECT_EQ(p8.str(), "2007-03-");
  fixed_text<40> p40;
  clean_datiso(iso, p40);
  EXPECT_EQ(p40.str(), pad("2007-03-23 12:34:56.123456", 40));
  // The same text as input and output.
  fixed_text<29> same = iso;
  // The result must be right even though writing the output changes the input.
  clean_datiso(same, same);
  EXPECT_EQ(same.str(), "2007-03-23 12:34:56.123456   ");
  EXPECT_EQ(con.out.str(), "");
}

TEST(BlankedIsoTime, AMissingLetterLeavesThePlainCopy) {
  const std::string no_t = " clean_datiso: pas de champ \"T\" dans datiso\n";
  const std::string no_z = " clean_datiso: pas de champ \"Z\" dans datiso\n";
  // The first row spells out std::pair so that the braced rows after it take its type. The second
  // row lacks both letters and expects only the line for the T, so one report is made per call.
  for (auto [text, line] : {std::pair{"2007-03-23 12:34:56.123456Z", no_t},
                            {"2007-03-23 12:34:56.123456 ", no_t},
                            {"2007-03-23T12:34:56.123456 ", no_z}}) {
    SCOPED_TRACE(text);
    console con;
    // Starting from other text shows that the output is overwritten to its full width.
    fixed_text<29> pat = "garbage";
    clean_datiso(fixed_text<29>(text), pat);
    // In the third row the T is present but stays in place: with either letter missing, nothing is
    // blanked.
    EXPECT_EQ(pat.str(), pad(text, 29));
    EXPECT_EQ(con.out.str(), line);
    // One leading blank, 42 characters of message and the newline.
    EXPECT_EQ(line.size(), 1 + 42 + 1u);
  }
}

// The shift against the standard calendar: shifts of whole multiples of 1/8 s
// are exact in double precision, so every field can be compared.
TEST(ShiftIsoTime, DoublePrecisionShiftMatchesTheStandardCalendar) {
  const fixed_text<29> start = "1950-01-01T00:00:00.500000Z";
  // Midnight of the starting day; the half second of the start text is added below as 500000
  // microseconds.
  const chr::sys_days epoch{chr::year_month_day{chr::year{1950}, chr::January, chr::day{1}}};
  const std::int64_t step_us = 1234567125000;  // 1234567.125 s
  // The last shift is 25000 * 1234567.125 s, about 978 years, which ends in 2928 and stays below
  // the year 3000 limit of the date routine.
  for (std::int64_t k = 0; k <= 25000; ++k) {
    const double dsec = static_cast<double>(k) * 1234567.125;
    fixed_text<29> shifted;
    addsecdbl_datiso(start, dsec, shifted);

    // The expected time is counted in whole microseconds, so no floating-point step is shared with
    // the routine under test.
    const chr::sys_time<chr::microseconds> t = epoch + chr::microseconds{500000 + k * step_us};
    // Rounding down to the day leaves a time of day from 0 up to, but not including, 24 hours.
    const chr::sys_days day = chr::floor<chr::days>(t);
    const chr::year_month_day ymd{day};
    const chr::hh_mm_ss hms{t - day};
    const int us = static_cast<int>(hms.subseconds().count());
    char expected[40];
    std::snprintf(expected, sizeof expected, "%04d-%02u-%02uT%02d:%02d:%02d.%03d%03dZ  ",
                  static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()), static_cast<int>(hms.hours().count()),
                  static_cast<int>(hms.minutes().count()), static_cast<int>(hms.seconds().count()),
                  us / 1000, us % 1000);
    // ASSERT ends the test at the first mismatch and prints its k; a systematic error would
    // otherwise report up to 25001 times.
    ASSERT_EQ(shifted.str(), expected) << k;
  }
}

TEST(ShiftIsoTime, WorkedExamples) {
  console con;
  fixed_text<29> out;
  addsecdbl_datiso("2007-12-31T23:59:59.500000Z", 1.0, out);
  EXPECT_EQ(out.str(), "2008-01-01T00:00:00.500000Z  ");
  // 2000 is a leap year, so half a day after noon on 28 February is the 29th. The input without a
  // fraction still gives the full form.
  addsecdbl_datiso("2000-02-28T12:00:00Z", 43200.0, out);
  EXPECT_EQ(out.str(), "2000-02-29T00:00:00.000000Z  ");
  // 2004 has 366 days, so this shift lands exactly on the next new year.
  addsecdbl_datiso("2004-01-01Z", 366 * 86400.0, out);
  EXPECT_EQ(out.str(), "2005-01-01T00:00:00.000000Z  ");
  // 12:34:56.250 is 43200 + 2040 + 56.25 = 45296.25 s after midnight, so the shift goes back to
  // exactly zero seconds, the lowest time of day it can reach without a stop.
  addsecdbl_datiso("2007-03-23T12:34:56.250Z", -45296.25, out);
  EXPECT_EQ(out.str(), "2007-03-23T00:00:00.000000Z  ");
  // Output over its own input.
  fixed_text<29> same = "2007-12-31T23:59:59.500000Z";
  addsecdbl_datiso(same, 0.25, same);
  EXPECT_EQ(same.str(), "2007-12-31T23:59:59.750000Z  ");
  fixed_text<27> t27;
  addsecdbl_datiso("3000-12-31T23:59:58.000000Z", 1.5, t27);
  EXPECT_EQ(t27.str(), "3000-12-31T23:59:59.500000Z");
  // The double precision shift prints nothing, unlike the single precision one tested next.
  EXPECT_EQ(con.out.str(), "");
}

// A shift by 0 s gives back the text it was given, at any time of the day,
// and a shift by a whole number of microseconds the shifted digits, carries
// into the second and the day included.
TEST(ShiftIsoTime, WholeMicrosecondShiftsGiveTheExactDigits) {
  const char* fractions[] = {"000249", "000250", "100001", "407099", "128900", "123456",
                             "999999", "001000", "570000", "000001", "000580", "000000"};
  for (const char* clock : {"00:00:00", "00:00:07", "12:34:56", "23:59:59"}) {
    for (const char* fraction : fractions) {
      const std::string text = std::string("2007-03-23T") + clock + "." + fraction + "Z";
      SCOPED_TRACE(text);
      fixed_text<29> out;
      addsecdbl_datiso(fixed_text<29>(text), 0.0, out);
      EXPECT_EQ(out.str(), text + "  ");
    }
  }
  struct shift_case {
    const char* text;
    double dsec;
    const char* shifted;
  };
  const shift_case cases[] = {
      // Fewer digits than six are shifted as their digits say.
      {"2007-03-23T12:34:38.1289Z", 0.0, "2007-03-23T12:34:38.128900Z"},
      {"2007-03-23T12:34:56.001Z", 0.0, "2007-03-23T12:34:56.001000Z"},
      {"2007-03-23T12:34:56.000249Z", 0.000001, "2007-03-23T12:34:56.000250Z"},
      {"2007-03-23T12:34:56.100001Z", 0.1, "2007-03-23T12:34:56.200001Z"},
      {"2007-03-23T12:34:56.407099Z", 3600.000001, "2007-03-23T13:34:56.407100Z"},
      {"2007-03-23T12:34:56.000249Z", -0.000249, "2007-03-23T12:34:56.000000Z"},
      {"2007-03-23T12:34:56.999999Z", 0.000001, "2007-03-23T12:34:57.000000Z"},
      {"2007-03-23T23:59:59.999999Z", 0.000001, "2007-03-24T00:00:00.000000Z"},
      // Back to just after midnight: the sum is far smaller than its terms.
      {"2007-03-23T23:59:59.000249Z", -86399.0, "2007-03-23T00:00:00.000249Z"},
      {"2007-03-23T12:34:56.000249Z", 10 * 86400.0 + 0.000001, "2007-04-02T12:34:56.000250Z"},
      // Seven digits are truncated to six before the shift.
      {"2007-03-23T12:34:56.0002489Z", 0.0, "2007-03-23T12:34:56.000248Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    fixed_text<29> out;
    addsecdbl_datiso(fixed_text<29>(c.text), c.dsec, out);
    EXPECT_EQ(out.str(), std::string(c.shifted) + "  ");
  }
}

TEST(ShiftIsoTime, SinglePrecisionShiftWritesItsLine) {
  console con;
  fixed_text<29> out;
  addsec_datiso("2007-03-23T12:00:00.000000Z", 1.5f, out);
  EXPECT_EQ(out.str(), "2007-03-23T12:00:01.500000Z  ");
  addsec_datiso("2007-12-31T23:59:59.500000Z", 1.0f, out);
  EXPECT_EQ(out.str(), "2008-01-01T00:00:00.500000Z  ");
  // Near the end of a day a float holds steps of 1/128 s: .123456 becomes .125.
  addsec_datiso("2007-03-23T23:59:59.123456Z", 0.0f, out);
  EXPECT_EQ(out.str(), "2007-03-23T23:59:59.125000Z  ");
  // .117188 becomes 86399.1171875, half a microsecond below .117188: the
  // float is a time of its own, truncated, not taken for the microsecond.
  addsec_datiso("2007-03-23T23:59:59.117188Z", 0.0f, out);
  EXPECT_EQ(out.str(), "2007-03-23T23:59:59.117187Z  ");
  auto bis = [](int ih, int im, int is, int ims, int imc) {
    return " bis " + i11(ih) + " " + i11(im) + " " + i11(is) + " " + i11(ims) + " " + i11(imc) +
           "\n";
  };
  EXPECT_EQ(con.out.str(), bis(12, 0, 1, 500, 0) + bis(0, 0, 0, 500, 0) + bis(23, 59, 59, 125, 0) +
                               bis(23, 59, 59, 117, 187));
}

// The stop texts name the inner routine that refused the value, not the shift or comparison that
// was called. The captured output also pins the order of the steps, since it shows which lines
// came before the stop.
TEST(ShiftIsoTime, StopsThroughTheRoutinesItCalls) {
  struct stop_case {
    const char* name;
    std::function<void()> call;
    std::string out, err;
  };
  // The calls below hold references to these two texts, so they must be declared before the table
  // and live as long as it does.
  fixed_text<29> out;
  // 24 characters would hold the short form, but the shifts ask for the full one, so this width
  // makes the encoding step stop.
  fixed_text<24> short_out;
  const std::vector<stop_case> cases = {
      {"before midnight", [&] { addsecdbl_datiso("2007-03-23T00:00:01.000000Z", -2.0, out); }, "",
       "STOP CODECSECDBLINV *** ABORTED ! SECDBL < 0                 ***\n"},
      {"before midnight, single",
       [&] { addsec_datiso("2007-03-23T00:00:01.000000Z", -2.0f, out); }, "",
       "STOP CODECSECINV    *** ABORTED ! DECSEC < 0                 ***\n"},
      {"after 3000", [&] { addsecdbl_datiso("3000-12-31T23:59:59.500000Z", 0.5, out); },
       " julian day correspond to year grather than 3000\n",
       "STOP CDATJD50\t   *** ABORTED ! JULIAN DAY > YEAR 3000     ***\n"},
      // The date is found before the "bis" line is written: no line before this stop.
      {"after 3000, single", [&] { addsec_datiso("3000-12-31T23:59:59.500000Z", 0.5f, out); },
       " julian day correspond to year grather than 3000\n",
       "STOP CDATJD50\t   *** ABORTED ! JULIAN DAY > YEAR 3000     ***\n"},
      // The text is encoded after the "bis" line.
      {"short output, single", [&] { addsec_datiso("2007-03-23Z", 1.0f, short_out); },
       " bis " + i11(0) + " " + i11(0) + " " + i11(1) + " " + i11(0) + " " + i11(0) +
           "\n *** ABORTED !\n",
       "STOP ENCODE_DATISO  *** ABORTED ! DATISO < 27 CHARACTERS     ***\n"},
      // A day count at the 32-bit limit must not overflow when added to the day number.
      {"huge shift",
       [&] { addsecdbl_datiso("2000-01-01T00:00:00.000000Z", 86400.0 * 2147483647.0, out); },
       " julian day correspond to year grather than 3000\n",
       "STOP CDATJD50\t   *** ABORTED ! JULIAN DAY > YEAR 3000     ***\n"},
      {"before 1950", [&] { addsecdbl_datiso("1949-12-31T23:59:59.000000Z", 1.0, out); },
       " *** cojd50: iyear must be grather than 1950\n",
       "STOP COJD50         *** ABORTED ! IYEAR MUST BE > 1950       ***\n"},
      {"short output", [&] { addsecdbl_datiso("2007-03-23Z", 1.0, short_out); },
       " *** ABORTED !\n",
       "STOP ENCODE_DATISO  *** ABORTED ! DATISO < 27 CHARACTERS     ***\n"},
      {"compar before 1950", [&] { double d; compar_datiso("2007-03-23Z", "1900-01-01Z", d); },
       " *** cojd50: iyear must be grather than 1950\n",
       "STOP COJD50         *** ABORTED ! IYEAR MUST BE > 1950       ***\n"},
      {"compar bad day", [&] { double d; compar_datiso("2007-02-29Z", "2007-03-01Z", d); },
       " ***/ THIS MONTH HAS ONLY " + i11(28) + " DAYS\n",
       "STOP CODOTY  \t   *** ABORTED ! WRONG NUMBER OF DAYS       ***\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh console for each row; output left from an earlier stop would otherwise count against
    // the next.
    console con;
    EXPECT_EQ(end_status(c.call), 0);
    EXPECT_EQ(con.out.str(), c.out);
    EXPECT_EQ(con.err.str(), c.err);
  }
}

TEST(CompareIsoTimes, DifferenceInSeconds) {
  struct compar_case {
    const char* t1;
    const char* t2;
    double dsec;
  };
  const compar_case cases[] = {
      {"2007-03-23T12:34:56.123456Z", "2007-03-23T12:34:56.123456Z", 0.0},
      {"2007-03-23T12:34:56.123456Z", "2007-03-24T12:34:56.123456Z", 86400.0},
      {"2007-03-24T12:00:00Z", "2007-03-23T12:00:00Z", -86400.0},
      {"2007-03-23T12:34:56.250Z", "2007-03-23T12:34:57.000000Z", 0.75},
      {"2007-12-31T23:59:59.5Z", "2008-01-01Z", 0.5},
      // 25 567 days: beyond what a 32-bit product of seconds can hold.
      {"1950-01-01T00:00:00Z", "2020-01-01T00:00:00Z", 2208988800.0},
      {"2020-01-01T00:00:00Z", "1950-01-01T00:00:00Z", -2208988800.0},
      {"1950-01-01T00:00:00.000000Z", "3000-12-31T23:59:59.500000Z", 33166367999.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.t1) + " " + c.t2);
    double dsec = -1.0;
    compar_datiso(fixed_text<29>(c.t1), fixed_text<29>(c.t2), dsec);
    EXPECT_EQ(dsec, c.dsec);
  }
  // One microsecond apart: 1e-6 to the rounding of the two seconds of the day.
  for (auto [t1, t2] : {std::pair{"2007-03-23T12:34:56.000249Z", "2007-03-23T12:34:56.000250Z"},
                        {"2007-03-23T12:34:56.0002489Z", "2007-03-23T12:34:56.000249Z"}}) {
    SCOPED_TRACE(t1);
    double dsec = -1.0;
    compar_datiso(fixed_text<29>(t1), fixed_text<29>(t2), dsec);
    EXPECT_NEAR(dsec, 1.0e-6, 1.0e-10);
  }
  {
    double dsec = -1.0;
    compar_datiso(fixed_text<29>("2007-03-23T12:34:56.249E-3Z"),
                  fixed_text<29>("2007-03-23T12:34:56.000249Z"), dsec);
    EXPECT_EQ(dsec, 0.0);
  }
  // The last case against the standard calendar.
  const auto span = chr::sys_days{chr::year_month_day{chr::year{3001}, chr::January, chr::day{1}}} -
                    chr::sys_days{chr::year_month_day{chr::year{1950}, chr::January, chr::day{1}}};
  EXPECT_EQ(chr::duration_cast<chr::seconds>(span).count() - 1, 33166367999);
}

}  // namespace
