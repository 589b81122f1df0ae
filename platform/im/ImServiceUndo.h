#pragma once

// The chat service's undo: containers whose writes record what they replace
// in a journal, so that a change that is not kept puts back what it wrote,
// and only that. A change costs by what it writes, not by what the service
// holds.

#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform {

// The writes of the open changes, oldest first, each with what it replaced.
// Writes made while no change is open (a service read from its store) are
// not recorded.
class UndoJournal {
public:
    // One recorded write; its undo cannot throw.
    struct Entry {
        virtual ~Entry() = default;
        virtual void undo() noexcept = 0;
    };

    UndoJournal() = default;
    UndoJournal(const UndoJournal&) = delete;
    UndoJournal& operator=(const UndoJournal&) = delete;

    // A change begins (inside another, it joins it); answers the mark its
    // undo goes back to.
    std::size_t begin() noexcept
    {
        ++open_;
        return entries_.size();
    }
    // The change ends kept. When it was the outermost, nothing can undo its
    // writes any more and they are forgotten.
    void keep() noexcept
    {
        if (--open_ == 0) {
            entries_.clear();
        }
    }
    // The change ends undone: the writes recorded since `mark` are put back,
    // the newest first.
    void undoTo(std::size_t mark) noexcept
    {
        while (entries_.size() > mark) {
            entries_.back()->undo();
            entries_.pop_back();
        }
        keep();
    }
    bool recording() const noexcept { return open_ > 0; }
    // How many writes were recorded since the journal was made: what a
    // change costs is what it adds here.
    std::size_t recordedCount() const noexcept { return recorded_; }

    // Records `entry` when a change is open; answers it (or null) for the
    // writer to fill in what it replaces, when that can be taken only
    // after the entry is recorded.
    template <typename E>
    E* record(std::unique_ptr<E> entry)
    {
        static_assert(std::is_base_of_v<Entry, E>);
        if (!recording()) {
            return nullptr;
        }
        E* recorded = entry.get();
        entries_.push_back(std::move(entry));
        ++recorded_;
        return recorded;
    }

private:
    std::vector<std::unique_ptr<Entry>> entries_;
    int open_ = 0;
    std::size_t recorded_ = 0;
};

// What every undoable container is: bound to its journal for life, neither
// copied nor moved (its recorded writes point at it).
class Undoable {
public:
    explicit Undoable(UndoJournal& journal) : journal_(journal) {}
    Undoable(const Undoable&) = delete;
    Undoable& operator=(const Undoable&) = delete;

protected:
    UndoJournal& journal_;
};

// A value written whole: edit() records a copy of what it holds.
template <typename T>
class UndoableValue : public Undoable {
    static_assert(std::is_nothrow_swappable_v<T>, "the undo puts the value back by a swap, which cannot throw");

public:
    using Undoable::Undoable;

    const T& get() const noexcept { return value_; }
    // The value to change; what it holds now is put back if the change is undone.
    T& edit()
    {
        if (journal_.recording()) {
            journal_.record(std::make_unique<Write>(value_, value_));
        }
        return value_;
    }

private:
    struct Write : UndoJournal::Entry {
        Write(T& value, const T& earlier) : value(value), earlier(earlier) {}
        void undo() noexcept override
        {
            using std::swap;
            swap(value, earlier);
        }
        T& value;
        T earlier;
    };

    T value_{};
};

// A list that mostly grows: an append records only the length before it.
template <typename T>
class UndoableVector : public Undoable {
public:
    using Undoable::Undoable;

    const std::vector<T>& get() const noexcept { return values_; }
    auto begin() const noexcept { return values_.begin(); }
    auto end() const noexcept { return values_.end(); }
    std::size_t size() const noexcept { return values_.size(); }
    bool empty() const noexcept { return values_.empty(); }

    void push_back(T value)
    {
        if (journal_.recording()) {
            journal_.record(std::make_unique<Append>(values_));
        }
        values_.push_back(std::move(value));
    }
    // The whole list to change in any other way; a copy of it is recorded.
    std::vector<T>& edit()
    {
        if (journal_.recording()) {
            journal_.record(std::make_unique<Write>(values_, values_));
        }
        return values_;
    }

private:
    struct Append : UndoJournal::Entry {
        explicit Append(std::vector<T>& values) : values(values), size(values.size()) {}
        void undo() noexcept override
        {
            while (values.size() > size) {
                values.pop_back();
            }
        }
        std::vector<T>& values;
        std::size_t size;
    };
    struct Write : UndoJournal::Entry {
        Write(std::vector<T>& values, const std::vector<T>& earlier) : values(values), earlier(earlier) {}
        void undo() noexcept override { values.swap(earlier); }
        std::vector<T>& values;
        std::vector<T> earlier;
    };

    std::vector<T> values_;
};

// A map written key by key: a write records that key's entry as it was (its
// node, so that putting it back allocates nothing), or that it was absent.
template <typename K, typename V>
class UndoableMap : public Undoable {
public:
    using Map = std::map<K, V>;
    using Undoable::Undoable;

    const Map& get() const noexcept { return map_; }
    auto begin() const noexcept { return map_.begin(); }
    auto end() const noexcept { return map_.end(); }
    auto find(const K& key) const { return map_.find(key); }
    std::size_t count(const K& key) const { return map_.count(key); }
    const V& at(const K& key) const { return map_.at(key); }
    std::size_t size() const noexcept { return map_.size(); }
    bool empty() const noexcept { return map_.empty(); }

    // The value of `key` to change (made when absent); the entry as it is
    // now is put back if the change is undone.
    V& edit(const K& key)
    {
        if (journal_.recording()) {
            auto entry = std::make_unique<Write>(map_, key);
            if (auto it = map_.find(key); it != map_.end()) {
                Map copy;
                copy.emplace(key, it->second);
                entry->earlier = copy.extract(copy.begin());
            }
            journal_.record(std::move(entry));
        }
        return map_[key];
    }
    // Takes `key` out; its node is kept for the undo, not copied.
    bool erase(const K& key)
    {
        if (!map_.count(key)) {
            return false;
        }
        auto* entry = journal_.recording() ? journal_.record(std::make_unique<Write>(map_, key)) : nullptr;
        auto node = map_.extract(key);
        if (entry) {
            entry->earlier = std::move(node);
        }
        return true;
    }

private:
    struct Write : UndoJournal::Entry {
        Write(Map& map, const K& key) : map(map), key(key) {}
        void undo() noexcept override
        {
            map.erase(key);
            if (earlier) {
                map.insert(std::move(earlier));
            }
        }
        Map& map;
        K key;
        typename Map::node_type earlier;  // empty: the key was absent
    };

    Map map_;
};

// A set written element by element: what a write added is taken out again,
// what it took out (its node) is put back.
template <typename K>
class UndoableSet : public Undoable {
public:
    using Set = std::set<K>;
    using Undoable::Undoable;

    const Set& get() const noexcept { return set_; }
    auto begin() const noexcept { return set_.begin(); }
    auto end() const noexcept { return set_.end(); }
    std::size_t count(const K& key) const { return set_.count(key); }
    std::size_t size() const noexcept { return set_.size(); }
    bool empty() const noexcept { return set_.empty(); }

    // Whether `key` was new.
    bool insert(const K& key)
    {
        if (set_.count(key)) {
            return false;
        }
        if (journal_.recording()) {
            journal_.record(std::make_unique<Write>(set_, key));
        }
        set_.insert(key);
        return true;
    }
    bool erase(const K& key)
    {
        if (!set_.count(key)) {
            return false;
        }
        auto* entry = journal_.recording() ? journal_.record(std::make_unique<Write>(set_, key)) : nullptr;
        auto node = set_.extract(key);
        if (entry) {
            entry->earlier = std::move(node);
        }
        return true;
    }

private:
    struct Write : UndoJournal::Entry {
        Write(Set& set, const K& key) : set(set), key(key) {}
        void undo() noexcept override
        {
            set.erase(key);
            if (earlier) {
                set.insert(std::move(earlier));
            }
        }
        Set& set;
        K key;
        typename Set::node_type earlier;  // empty: the key was added
    };

    Set set_;
};

// ---------------------------------------------------------------------------
// A state made of undoable containers only, each bound to one journal.
//
// bindToJournal<State>(journal) makes an aggregate whose members are all
// undoable, each bound to `journal`; a member of any other type does not
// compile, so a member added to the state is covered by the undo by being
// declared. The members are counted as the initializers the aggregate takes.

namespace undo_detail {

// Converts to any member type (counting only: never called).
struct AnyMember {
    template <typename T>
    operator T() const;
};

// Makes an undoable member bound to the journal; converts to nothing else.
struct JournalBinding {
    UndoJournal& journal;
    template <typename T>
        requires std::is_base_of_v<Undoable, T>
    operator T() const
    {
        return T(journal);
    }
};

template <typename S, typename Each, std::size_t... I>
constexpr bool initializableFrom(std::index_sequence<I...>)
{
    return requires { S{(void(I), std::declval<Each>())...}; };
}

// The most initializers `S` takes: its member count. (An undoable member
// has no default, so fewer do not initialize it either.)
template <typename S, std::size_t... N>
constexpr std::size_t memberCount(std::index_sequence<N...>)
{
    std::size_t count = 0;
    ((count = initializableFrom<S, AnyMember>(std::make_index_sequence<N>()) ? N : count), ...);
    return count;
}

// Counted up to 63 members.
template <typename S>
constexpr std::size_t memberCountOf = memberCount<S>(std::make_index_sequence<64>());

template <typename S>
constexpr bool everyMemberUndoable =
    memberCountOf<S> > 0 && initializableFrom<S, JournalBinding>(std::make_index_sequence<memberCountOf<S>>());

}  // namespace undo_detail

template <typename S>
S bindToJournal(UndoJournal& journal)
{
    static_assert(std::is_aggregate_v<S>);
    static_assert(undo_detail::memberCountOf<S> < 63, "a state of more members than bindToJournal counts");
    static_assert(undo_detail::everyMemberUndoable<S>,
                  "every member of the state is an undoable container (UndoableValue, UndoableVector, UndoableMap, "
                  "UndoableSet), so that an undone change puts it back");
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return S{(void(I), undo_detail::JournalBinding{journal})...};
    }(std::make_index_sequence<undo_detail::memberCountOf<S>>());
}

}  // namespace platform
