// A cover text as lines of words, and back, for the tests and the fuzz target that damage checked
// texts word by word; and where in it the symbol words stand.
#pragma once

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

// The encoder separates words by one or two spaces, so joining by one space keeps every word and
// line.
using Lines = std::vector<std::vector<std::string>>;

inline Lines split_text(const std::string& text) {
  Lines lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> words;
    std::istringstream w(line);
    std::string word;
    while (w >> word) words.push_back(word);
    lines.push_back(words);
  }
  return lines;
}

inline std::string join_text(const Lines& lines) {
  std::string text;
  for (const auto& words : lines) {
    for (size_t i = 0; i < words.size(); ++i) text += (i > 0 ? " " : "") + words[i];
    text += "\n";
  }
  return text;
}

// Where the symbol words are: every word but the decoy, the marker and the identity (the first
// three words of the first line), so that a text damaged only there stays a checked text.
struct Place {
  size_t line;
  size_t word;
};

inline std::vector<Place> symbol_places(const Lines& lines) {
  std::vector<Place> places;
  for (size_t l = 0; l < lines.size(); ++l)
    for (size_t w = (l == 0 ? 3 : 0); w < lines[l].size(); ++w) places.push_back({l, w});
  return places;
}
