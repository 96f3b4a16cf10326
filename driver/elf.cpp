// Sections of an executable file: finding a named one, and writing a copy of
// the file with sections added or replaced (where a bound program lives).

// A bound program keeps its text and its GUI library in sections of its own
// executable because strip and packaging tools leave sections in place.
#include "driver.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <elf.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool read_at(int fd, off_t at, void *buf, size_t n) {
  size_t got = 0;
  while (got < n) {
    ssize_t r = pread(fd, (char *)buf + got, n - got, at + (off_t)got);
    if (r <= 0) return false;
    got += (size_t)r;
  }
  return true;
}

// The file's ELF header, when it is a 64-bit little-endian ELF file whose
// section table lies inside it.
bool header_of(const unsigned char *h, size_t size, Elf64_Ehdr &eh) {
  if (size < sizeof eh) return false;
  memcpy(&eh, h, sizeof eh);
  if (memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64 ||
      eh.e_ident[EI_DATA] != ELFDATA2LSB)
    return false;
  if (eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shnum == 0 || eh.e_shstrndx >= eh.e_shnum) return false;
  return true;
}

bool table_fits(const Elf64_Ehdr &eh, unsigned long long size) {
  return eh.e_shoff <= size && (unsigned long long)eh.e_shnum * sizeof(Elf64_Shdr) <= size - eh.e_shoff;
}

std::string section_name(const std::string &names, Elf64_Word at) {
  if (at >= names.size()) return "";
  return std::string(names.c_str() + at);
}

}  // namespace

bool ElfSections::read(int fd) {
  *this = ElfSections();
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  size = st.st_size;
  unsigned char h[sizeof(Elf64_Ehdr)];
  Elf64_Ehdr eh;
  if (!read_at(fd, 0, h, sizeof h) || !header_of(h, sizeof h, eh)) return true;
  if (!table_fits(eh, (unsigned long long)size)) {
    table_cut = true;
    return true;
  }
  // The linker and bind both write the section names just before the
  // table, and the table ends the file unless something was appended: one
  // read of the table and the 4 KB before it usually holds all of them.
  unsigned long long table_end = eh.e_shoff + (unsigned long long)eh.e_shnum * sizeof(Elf64_Shdr);
  tail_at = eh.e_shoff > 1024 ? (off_t)eh.e_shoff - 1024 : 0;
  tail_size = (size_t)(table_end - (unsigned long long)tail_at);
  tail.reset(new char[tail_size]);
  if (!read_at(fd, tail_at, tail.get(), tail_size)) {
    tail_size = 0;
    return false;
  }
  headers.resize(eh.e_shnum);
  memcpy(headers.data(), tail.get() + (eh.e_shoff - (unsigned long long)tail_at), headers.size() * sizeof(Elf64_Shdr));
  const Elf64_Shdr &strs = headers[eh.e_shstrndx];
  if (strs.sh_offset > (unsigned long long)size || strs.sh_size > (unsigned long long)size - strs.sh_offset ||
      strs.sh_size > (1u << 20)) {
    headers.clear();
    return true;
  }
  names = bytes(fd, (off_t)strs.sh_offset, (size_t)strs.sh_size, names_read);
  names_size = (size_t)strs.sh_size;
  if (!names) {
    headers.clear();
    return false;
  }
  return true;
}

const char *ElfSections::bytes(int fd, off_t at, size_t n, std::string &spare) const {
  if (at >= tail_at && (unsigned long long)(at - tail_at) <= tail_size && n <= tail_size - (size_t)(at - tail_at))
    return tail.get() + (at - tail_at);
  if (fd < 0) return nullptr;
  spare.resize(n);
  return n == 0 || read_at(fd, at, &spare[0], n) ? spare.data() : nullptr;
}

bool ElfSections::find(const char *name, off_t &offset, size_t &length) const {
  size_t want = strlen(name);
  for (const Elf64_Shdr &s : headers) {
    // the name at sh_name ends at a zero byte or at the end of the names
    if (s.sh_type == SHT_NOBITS || s.sh_name >= names_size || want > names_size - s.sh_name) continue;
    const char *at = names + s.sh_name;
    if (at[0] != name[0] || memcmp(at, name, want) != 0 || (want < names_size - s.sh_name && at[want] != 0))
      continue;
    if (s.sh_size == 0 || s.sh_offset > (unsigned long long)size || s.sh_size > (unsigned long long)size - s.sh_offset)
      return false;
    offset = (off_t)s.sh_offset;
    length = (size_t)s.sh_size;
    return true;
  }
  return false;
}

bool elf_with_sections(const std::string &in, const std::vector<std::pair<std::string, std::string>> &add,
                       const char *own_prefix, std::string &out) {
  Elf64_Ehdr eh;
  if (!header_of((const unsigned char *)in.data(), in.size(), eh) || !table_fits(eh, in.size())) return false;
  std::vector<Elf64_Shdr> sh(eh.e_shnum);
  memcpy(sh.data(), in.data() + eh.e_shoff, sh.size() * sizeof(Elf64_Shdr));
  Elf64_Shdr &strs = sh[eh.e_shstrndx];
  if (strs.sh_offset > in.size() || strs.sh_size > in.size() - strs.sh_offset) return false;
  std::string names = in.substr(strs.sh_offset, strs.sh_size);
  size_t prefix_len = strlen(own_prefix);

  // Everything the program needs stays where it is: the headers, every
  // segment, every section but the names and our own. Past their end lie
  // only those, the section table and text appended after the file.
  unsigned long long keep = sizeof eh;
  if (eh.e_phnum) keep = std::max<unsigned long long>(keep, eh.e_phoff + (unsigned long long)eh.e_phnum * eh.e_phentsize);
  for (int i = 0; i < eh.e_phnum; i++) {
    Elf64_Phdr ph;
    unsigned long long at = eh.e_phoff + (unsigned long long)i * eh.e_phentsize;
    if (at + sizeof ph > in.size()) return false;
    memcpy(&ph, in.data() + at, sizeof ph);
    keep = std::max<unsigned long long>(keep, ph.p_offset + ph.p_filesz);
  }
  for (size_t i = 0; i < sh.size(); i++) {
    if (i == eh.e_shstrndx || sh[i].sh_type == SHT_NOBITS || sh[i].sh_type == SHT_NULL) continue;
    if (section_name(names, sh[i].sh_name).compare(0, prefix_len, own_prefix) == 0) continue;
    keep = std::max<unsigned long long>(keep, sh[i].sh_offset + sh[i].sh_size);
  }
  if (keep > in.size()) return false;

  out.assign(in, 0, (size_t)keep);
  auto align = [&](size_t to) {
    while (out.size() % to) out.push_back('\0');
  };
  // each added section takes the header of an earlier one of its name,
  // else a new one; an earlier own section not given again is emptied
  for (size_t i = 0; i < sh.size(); i++)
    if (section_name(names, sh[i].sh_name).compare(0, prefix_len, own_prefix) == 0) {
      sh[i].sh_offset = keep;
      sh[i].sh_size = 0;
    }
  for (const auto &part : add) {
    size_t idx = sh.size();
    for (size_t i = 0; i < sh.size(); i++)
      if (section_name(names, sh[i].sh_name) == part.first) idx = i;
    if (idx == sh.size()) {
      Elf64_Shdr s;
      memset(&s, 0, sizeof s);
      s.sh_name = (Elf64_Word)names.size();
      names += part.first;
      names.push_back('\0');
      s.sh_type = SHT_PROGBITS;
      s.sh_addralign = 1;
      sh.push_back(s);
    }
    align(8);
    sh[idx].sh_offset = out.size();
    sh[idx].sh_size = part.second.size();
    out += part.second;
  }
  if (sh.size() >= SHN_LORESERVE) return false;
  Elf64_Shdr &names_header = sh[eh.e_shstrndx];
  names_header.sh_offset = out.size();
  names_header.sh_size = names.size();
  out += names;
  align(8);
  eh.e_shoff = out.size();
  eh.e_shnum = (Elf64_Half)sh.size();
  out.append((const char *)sh.data(), sh.size() * sizeof(Elf64_Shdr));
  memcpy(&out[0], &eh, sizeof eh);
  return true;
}
