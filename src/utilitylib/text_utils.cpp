/*
 * Works on blank-padded character fields: strblh and strlen measure the blanks at either end, and
 * strtrim and strjust use the two counts to find the text they shift inside its own storage. Other
 * routines search, cut, split or change case, and veriexi checks that a file exists. Results come
 * back through reference parameters, with positions counted from 1 while the storage is indexed
 * from 0, hence the many offsets of one. Messages go to unit 6 through write_free, and no state is
 * kept here between calls.
 */
#include "utilitylib/text_utils.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "utilitylib/channels.hpp"
#include "utilitylib/fixed_text.hpp"
#include "utilitylib/free_form.hpp"

namespace utilitylib {

namespace {

// Declared lengths travel as std::size_t; the routines report them as int.
int as_int(std::size_t n) { return static_cast<int>(std::min<std::size_t>(n, INT32_MAX)); }

// Copies a value into a field, cut to it or padded with blanks.
void set_text(std::span<char> field, std::string_view value) {
  const std::size_t n = std::min(field.size(), value.size());
  std::copy_n(value.data(), n, field.data());
  std::fill(field.begin() + static_cast<std::ptrdiff_t>(n), field.end(), ' ');
}

// The number of characters a case routine may look at: count within the field.
std::size_t clamped_count(std::span<char> text, int count) {
  // Tested before the cast, because a negative count turned into std::size_t would become huge and
  // select the whole field.
  if (count <= 0) return 0;
  return std::min(text.size(), static_cast<std::size_t>(count));
}

}  // namespace

void strlen(std::string_view text, int& length) { length = as_int(text_length(text)); }

void strblh(std::string_view text, int& count) {
  const std::size_t p = text.find_first_not_of(' ');
  // An all-blank text gives its full size here but 0 from strlen, so the difference taken by
  // strtrim and strjust is zero or negative exactly when there is nothing to move.
  count = as_int(p == std::string_view::npos ? text.size() : p);
}

void strpos(std::string_view text, std::string_view pattern, int& position) {
  const std::size_t p = text.find(pattern);
  position = p == std::string_view::npos ? 0 : as_int(p + 1);
}

void strtrim(std::span<char> text) {
  const std::string_view view(text.data(), text.size());
  int nb = 0;
  int nu = 0;
  strblh(view, nb);
  strlen(view, nu);
  // For "  ab " the counts are nb = 2 and nu = 4, so nc = 2 characters move to the front and the
  // last three places are blanked.
  const int nc = nu - nb;
  if (nc <= 0) {
    write_free(6, "    arret brutal");
    write_free(6, "***/ NC=", nc, " NB,NU=", nb, nu);
    stop("STRTRIM        *** ABORTED ! NC < 0                     ***");
  }
  // The characters may overlap their new place, hence memmove.
  std::memmove(text.data(), text.data() + nb, static_cast<std::size_t>(nc));
  std::fill(text.begin() + nc, text.end(), ' ');
}

void strjust(std::span<char> text, int mode, int& count) {
  const std::string_view view(text.data(), text.size());
  int nb = 0;
  int nu = 0;
  strblh(view, nb);
  strlen(view, nu);
  count = nu - nb;
  // An all-blank text has nothing to move and keeps its blanks.
  if (count <= 0) {
    count = 0;
    return;
  }
  const int l = as_int(text.size());
  // s is the column, from 1, where the text will start. Right-justifying 2 characters in a field
  // of 5 gives s = 5 - 2 + 1 = 4.
  int s = 1;
  if (mode > 0) {
    s = l - count + 1;
  } else if (mode == 0) {
    s = l / 2 - count / 2;
    // Happens when half the count equals half the field, as for a text that fills it; s - 1 would
    // otherwise be a negative offset.
    if (s == 0) s = 1;
  }
  // The move comes before both fills, since blanking first could erase characters not yet copied.
  std::memmove(text.data() + (s - 1), text.data() + nb, static_cast<std::size_t>(count));
  std::fill(text.begin(), text.begin() + (s - 1), ' ');
  std::fill(text.begin() + (s - 1 + count), text.end(), ' ');
}

void strmid(std::string_view word, int ipos, int long_, std::span<char> str) {
  std::fill(str.begin(), str.end(), ' ');
  // A position before the word starts at its first character.
  if (ipos < 1) ipos = 1;
  const std::int64_t n = std::max(long_, 0);
  if (n > static_cast<std::int64_t>(str.size())) {
    write_free(6, "*** strmid: size of string lt long asked");
    write_free(6, "            str set to blank");
    return;
  }
  // Summed in 64 bits so that an ipos near the int limit cannot overflow.
  if (static_cast<std::int64_t>(ipos) + n > static_cast<std::int64_t>(word.size())) {
    write_free(6, "*** strmid: size of word LT ipos+long");
    write_free(6, "            str set to blank");
    return;
  }
  std::copy_n(word.data() + (ipos - 1), static_cast<std::size_t>(n), str.data());
}

void basename(std::string_view path, std::span<char> directory, int& nd,
              std::span<char> filename, int& nf) {
  int np = 0;
  strlen(path, np);
  // The file name is what follows the last '/' among the first 255 characters.
  const std::string_view work = path.substr(0, 255);
  const std::size_t slash = work.rfind('/');
  set_text(filename, slash == std::string_view::npos ? work : work.substr(slash + 1));
  strlen(std::string_view(filename.data(), filename.size()), nf);
  // Drops the name and its slash: "data/run.cal" has np = 12 and nf = 7, leaving 4 for "data".
  // Without a slash nf equals np, ndir is -1 and the directory stays blank.
  const int ndir = np - nf - 1;
  set_text(directory, ndir > 0 ? path.substr(0, static_cast<std::size_t>(ndir)) : "");
  strlen(std::string_view(directory.data(), directory.size()), nd);
  if (nd + nf + 1 != np) write_free(6, "!!!, np,nd,nf=", np, nd, nf);
}

void upper_case(std::span<char> text, int count) {
  for (char& c : text.first(clamped_count(text, count))) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}

void lower_case(std::span<char> text, int count) {
  for (char& c : text.first(clamped_count(text, count))) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

void ringbel() { write_free(6, "\a"); }

void veriexi(std::string_view path, std::string_view message, int& ierr) {
  // Padding blanks of a fixed-length path would otherwise be looked up as part of the file name.
  const std::string_view name = path.substr(0, text_length(path));
  if (file_exists(name)) {
    ierr = 0;
    return;
  }
  ierr = 1;
  write_free(6, " ");
  write_free(6, "veriexi: fichier \"", name, "\" inexistant");
  write_free(6, message);
}

}  // namespace utilitylib
