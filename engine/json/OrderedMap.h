#pragma once
// engine::OrderedMap<K, V>: a map that keeps its entries in insertion order, with hashed look-up.
// Iteration, JSON reading and JSON writing all follow that order, so a manifest read from a file
// and written back lists its entries as the file did. Replacing a value keeps the entry's place;
// erasing closes the gap (linear in the size).
//
// Keys must not be changed through iterators (the index would no longer find them).
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <tuple>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

namespace ordered_map_detail {

// Transparent hashing so that std::string keys can be looked up by std::string_view.
template <class K>
struct Hash : std::hash<K> {};
template <>
struct Hash<std::string> {
  using is_transparent = void;
  size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>()(s); }
};

}  // namespace ordered_map_detail

template <class K, class V>
class OrderedMap {
 public:
  using key_type = K;
  using mapped_type = V;
  using value_type = std::pair<K, V>;
  using iterator = typename std::vector<value_type>::iterator;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  OrderedMap() = default;
  OrderedMap(std::initializer_list<value_type> entries) {
    for (const auto& e : entries) insert_or_assign(e.first, e.second);
  }
  OrderedMap(const OrderedMap& other) : entries_(other.entries_) { Reindex(); }
  OrderedMap(OrderedMap&&) noexcept = default;
  OrderedMap& operator=(const OrderedMap& other) {
    if (this != &other) {
      entries_ = other.entries_;
      Reindex();
    }
    return *this;
  }
  OrderedMap& operator=(OrderedMap&&) noexcept = default;

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void clear() {
    entries_.clear();
    index_.clear();
  }
  void reserve(size_t n) {
    entries_.reserve(n);
    index_.reserve(n);
  }

  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  // The entries in order.
  const std::vector<value_type>& entries() const { return entries_; }

  template <class Q>
  iterator find(const Q& key) {
    auto it = index_.find(key);
    return it == index_.end() ? entries_.end() : entries_.begin() + static_cast<ptrdiff_t>(it->second);
  }
  template <class Q>
  const_iterator find(const Q& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? entries_.end() : entries_.begin() + static_cast<ptrdiff_t>(it->second);
  }
  template <class Q>
  bool contains(const Q& key) const {
    return index_.find(key) != index_.end();
  }
  template <class Q>
  size_t count(const Q& key) const {
    return contains(key) ? 1 : 0;
  }
  // Throws std::out_of_range for a missing key.
  template <class Q>
  V& at(const Q& key) {
    auto it = find(key);
    if (it == end()) throw std::out_of_range("OrderedMap::at: no such key");
    return it->second;
  }
  template <class Q>
  const V& at(const Q& key) const {
    auto it = find(key);
    if (it == end()) throw std::out_of_range("OrderedMap::at: no such key");
    return it->second;
  }
  // Inserts a default value at the end when the key is missing.
  V& operator[](const K& key) { return try_emplace(key).first->second; }

  // Adds the entry at the end unless the key is present; `second` tells whether it was added.
  template <class... Args>
  std::pair<iterator, bool> try_emplace(const K& key, Args&&... args) {
    auto it = index_.find(key);
    if (it != index_.end()) return {entries_.begin() + static_cast<ptrdiff_t>(it->second), false};
    index_.emplace(key, entries_.size());
    entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                          std::forward_as_tuple(std::forward<Args>(args)...));
    return {entries_.end() - 1, true};
  }
  std::pair<iterator, bool> insert(const K& key, V value) { return try_emplace(key, std::move(value)); }
  std::pair<iterator, bool> insert(value_type entry) { return try_emplace(entry.first, std::move(entry.second)); }
  // Replaces the value of a present key in place, or appends the entry.
  template <class M>
  std::pair<iterator, bool> insert_or_assign(const K& key, M&& value) {
    auto [it, added] = try_emplace(key);
    it->second = std::forward<M>(value);
    return {it, added};
  }

  // Removes the entry; the number removed (0 or 1).
  template <class Q>
  size_t erase(const Q& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return 0;
    erase(const_iterator(entries_.begin() + static_cast<ptrdiff_t>(it->second)));
    return 1;
  }
  iterator erase(const_iterator pos) {
    size_t at = static_cast<size_t>(pos - entries_.cbegin());
    index_.erase(entries_[at].first);
    auto next = entries_.erase(pos);
    for (size_t i = at; i < entries_.size(); ++i) index_[entries_[i].first] = i;
    return next;
  }

  // Equal entries in equal order.
  friend bool operator==(const OrderedMap& a, const OrderedMap& b) { return a.entries_ == b.entries_; }

 private:
  void Reindex() {
    index_.clear();
    index_.reserve(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);
  }

  std::vector<value_type> entries_;
  std::unordered_map<K, size_t, ordered_map_detail::Hash<K>, std::equal_to<>> index_;
};

}  // namespace engine
