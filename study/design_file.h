#pragma once
// A design as text that goes from one request to another: a design file of NAME=TEXT lines (kelvor-calc
// --design and --save, kelvor.Design.load and save), and NAME=TEXT arguments as one line of shell words (a
// search's answer, kelvor.Design.from_arguments). One grammar for both front ends; a later NAME=TEXT
// replaces an earlier one.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "study/design_request.h"

namespace kelvor::study {

// One input named: its place (study/request.h) and its text, as given.
struct NamedText {
  std::size_t place = 0;
  std::string text;
};

// The inputs of a design file's text, in the order of its lines. A line is NAME=TEXT, with blanks around
// NAME and TEXT left out, a blank line, or a comment: a line whose first character other than a blank is #.
// Throws RequestError ("FILE, line 3: 'dz 0' is not NAME=TEXT") naming `source` and the line, and
// UnknownNameError for a name that is no input.
std::vector<NamedText> ReadDesignText(std::string_view text, std::string_view source);

// ReadDesignText of the file at `path`, a regular file of at most MaxDesignFileBytes; throws RequestError
// ("FILE: cannot be read: No such file or directory") for one it cannot read.
std::vector<NamedText> ReadDesignFile(const std::string& path);
inline constexpr std::size_t MaxDesignFileBytes = 1 << 20;

// NAME=TEXT arguments as one line of words separated by blanks, each word plain or in single quotes as
// ShellWord writes it ('a b', 'it'\''s'): the inputs in order. Throws RequestError for a word that is not
// NAME=TEXT or a quote left open, and UnknownNameError for a name that is no input.
std::vector<NamedText> ReadArgumentsText(std::string_view text);

// Names each of `named` in `inputs`, in order, so a later one replaces an earlier one: a number's text, or
// the supply's shape (SupplyRequest::FromText).
void GiveAll(DesignInputs& inputs, const std::vector<NamedText>& named);

// The design file of `inputs`: a comment line, then every input in the window's order and then the
// motion's, one NAME=TEXT line each, the text given or else the default text, and the supply's shape
// unless it is samples given as values. ReadDesignText reads it back to the same texts, and so to the same
// bits. `replaced` holds texts to write in place of the inputs' own (a search's answer).
std::string DesignFileText(const DesignInputs& inputs, const std::vector<NamedText>& replaced = {});

}  // namespace kelvor::study
