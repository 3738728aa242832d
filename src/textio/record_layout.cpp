#include "textio/record_layout.h"

#include <vector>

#include "textio/field_render.h"

namespace kestrin {

namespace {

struct Element {
  char kind;  // 'a', 'i', 'f', or 'x' for blanks
  int w;      // -1 for a bare a
  int d;
};

struct Descriptor {
  std::string text;
  std::vector<Element> elems;  // repeat counts unrolled
};

// Parsed descriptors; the tool uses a dozen, so a list searched in order will do.
struct Cache {
  std::vector<Descriptor> list;
  std::size_t last = 0;
};

Cache& cache() {
  static Cache c;
  return c;
}

const std::vector<Element>& parse_descriptor(std::string_view text) {
  Cache& c = cache();
  // Records mostly come in runs of one descriptor: try the last one first.
  if (c.last < c.list.size() && c.list[c.last].text == text) return c.list[c.last].elems;
  for (std::size_t k = 0; k < c.list.size(); ++k) {
    if (c.list[k].text == text) {
      c.last = k;
      return c.list[k].elems;
    }
  }
  Descriptor d;
  d.text = std::string(text);
  std::string s;
  for (char ch : text) {
    if (ch == ' ' || ch == '(' || ch == ')') continue;
    s += static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
  }
  std::size_t i = 0;
  auto number = [&](int fallback) {
    if (i >= s.size() || s[i] < '0' || s[i] > '9') return fallback;
    int v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') v = v * 10 + (s[i++] - '0');
    return v;
  };
  while (i < s.size()) {
    if (s[i] == ',') {
      ++i;
      continue;
    }
    int count = number(1);
    if (i >= s.size()) break;
    char kind = s[i++];
    if (kind == 'x') {
      d.elems.push_back({'x', count, 0});
      continue;
    }
    Element e{kind, number(-1), 0};
    if (kind == 'f' && i < s.size() && s[i] == '.') {
      ++i;
      e.d = number(0);
    }
    for (int k = 0; k < count; ++k) d.elems.push_back(e);
  }
  c.list.push_back(std::move(d));
  c.last = c.list.size() - 1;
  return c.list.back().elems;
}

void append_field(std::string& out, const Element& e, const Item& item) {
  switch (e.kind) {
    case 'a':
      render_text(out, item.text, e.w);
      break;
    case 'i':
      render_int(out, item.i, e.w);
      break;
    default:
      render_real(out, item.d, e.w, e.d);
      break;
  }
}

}  // namespace

void format_record(std::string& out, std::string_view descriptor, std::span<const Item> items) {
  const std::vector<Element>& elems = parse_descriptor(descriptor);
  std::size_t pos = 0;
  int pending = 0;
  for (const Item& item : items) {
    std::size_t scanned = 0;
    for (;;) {
      if (pos == elems.size()) {
        // Items outlast the descriptor: a new line, from the first element.
        out += '\n';
        pos = 0;
        pending = 0;
      }
      // Two full turns of the descriptor met no data field: it has none.
      if (++scanned > 2 * elems.size() + 2) return;
      const Element& e = elems[pos++];
      if (e.kind == 'x') {
        pending += e.w;
        continue;
      }
      out.append(static_cast<std::size_t>(pending), ' ');
      pending = 0;
      append_field(out, e, item);
      break;
    }
  }
  out += '\n';
}

}  // namespace kestrin
