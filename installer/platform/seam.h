#pragma once
// Replacing one entry of a table of platform functions for a scope (see windows_services.h
// and setup_toolkit.h, the two tables).

#include <type_traits>
#include <utility>

namespace platform {

// The one instance of a table; each table defines its own.
template <typename Table>
Table& TableInstance();

template <typename MemberPointer>
struct MemberOf;
template <typename Table, typename Entry>
struct MemberOf<Entry Table::*> {
  using TableType = Table;
  using EntryType = Entry;
};

// Replaces one entry for the lifetime of this object and puts the old one back afterwards.
//   platform::Replaced<&WindowsServices::MessageBoxA> box([](HWND, LPCSTR, LPCSTR, UINT) {
//     return IDOK; });
template <auto Member>
class Replaced {
  using Table = typename MemberOf<decltype(Member)>::TableType;
  using Entry = typename MemberOf<decltype(Member)>::EntryType;

 public:
  explicit Replaced(Entry replacement) : saved_(std::move(TableInstance<Table>().*Member)) {
    TableInstance<Table>().*Member = std::move(replacement);
  }
  Replaced(const Replaced&) = delete;
  Replaced& operator=(const Replaced&) = delete;
  ~Replaced() { TableInstance<Table>().*Member = std::move(saved_); }

  // The entry that was in place before, for a replacement that passes some calls on.
  const Entry& original() const { return saved_; }

 private:
  Entry saved_;
};

}  // namespace platform
