#pragma once

// The chat service's undo: containers whose writes record what they replace
// in a journal, so that a change that is not kept puts back what it wrote,
// and only that. A write records no more than it changes: an append the
// length before it, an erase the elements it took out, the write of one
// element of an entry (a member of a group, a message waiting in a queue)
// that element only. A change costs by what it writes, not by what the
// service holds nor by how long the list it writes into is.

#include <cstddef>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Log.h"

namespace platform {

// The writes of the open changes, oldest first, each with what it replaced.
// Every write is made inside a change, or while the state a change starts
// from is being made (Restoring); a write anywhere else is a fault.
class UndoJournal {
public:
    // One recorded write; its undo cannot throw.
    struct Entry {
        virtual ~Entry() = default;
        virtual void undo() noexcept = 0;
    };

    // While it lives, writes made outside a change are not recorded: they
    // make the state that changes start from (a new service's first
    // settings, what an opened one reads from its store), with nothing
    // before them to go back to.
    class Restoring {
    public:
        explicit Restoring(UndoJournal& journal) noexcept : journal_(journal) { ++journal_.restoring_; }
        ~Restoring() { --journal_.restoring_; }
        Restoring(const Restoring&) = delete;
        Restoring& operator=(const Restoring&) = delete;

    private:
        UndoJournal& journal_;
    };

    UndoJournal() = default;
    UndoJournal(const UndoJournal&) = delete;
    UndoJournal& operator=(const UndoJournal&) = delete;

    // A change begins (inside another, it joins it); answers the mark its
    // undo goes back to.
    std::size_t begin()
    {
        marks_.push_back(entries_.size());
        return entries_.size();
    }
    // The change ends kept. When it was the outermost, nothing can undo its
    // writes any more and they are forgotten; inside another, they are the
    // outer change's.
    void keep() noexcept
    {
        marks_.pop_back();
        if (marks_.empty()) {
            entries_.clear();
            wholes_.clear();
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
    bool recording() const noexcept { return !marks_.empty(); }
    // How many writes were recorded since the journal was made: what a
    // change costs is what it adds here.
    std::size_t recordedCount() const noexcept { return recorded_; }

    // Whether a write made now is recorded: inside a change it is, while
    // restoring it is not. A write anywhere else belongs to a call that
    // forgot its change, and nothing could undo it: a debug build stops
    // there (abort), a release build logs it and makes it unrecorded.
    bool records() const
    {
        if (!marks_.empty()) {
            return true;
        }
        if (restoring_ == 0) {
            writeOutsideAChange();
        }
        return false;
    }

    // Records `entry` (records() said a change is open); answers it, for the
    // writer to fill in what it replaces once the entry is recorded.
    template <typename E>
    E& record(std::unique_ptr<E> entry)
    {
        static_assert(std::is_base_of_v<Entry, E>);
        E& recorded = *entry;
        entries_.push_back(std::move(entry));
        ++recorded_;
        return recorded;
    }

    // A value written whole (a value, a list, an entry of a map) is recorded
    // once per change: written again in the change, it is written in place,
    // so that a reference an earlier write answered stays the value's. Each
    // is known by its address and its type (a value and its first member
    // share the address), with the entry that recorded it.
    struct ValueId {
        const void* address = nullptr;
        const void* type = nullptr;
        bool operator<(const ValueId& other) const noexcept
        {
            const std::less<const void*> less;
            return address != other.address ? less(address, other.address) : less(type, other.type);
        }
    };
    struct WholeNote {
        static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
        ValueId value;
        std::size_t before = kNone;  // the entry of an outer change that recorded it, if one did
    };
    template <typename T>
    static ValueId idOf(const T& value) noexcept
    {
        static constexpr char type = 0;
        return {&value, &type};
    }
    // Whether the innermost open change recorded `value` whole already.
    bool recordedWhole(const ValueId& value) const
    {
        auto found = wholes_.find(value);
        return found != wholes_.end() && !marks_.empty() && found->second >= marks_.back();
    }
    // Notes `value` as recorded whole by the entry recorded last; its undo
    // gives the note back (forgetWhole).
    WholeNote noteWhole(const ValueId& value)
    {
        const std::size_t place = entries_.size() - 1;
        auto [found, fresh] = wholes_.try_emplace(value, place);
        WholeNote note{value, fresh ? WholeNote::kNone : found->second};
        found->second = place;
        return note;
    }
    void forgetWhole(const WholeNote& note) noexcept
    {
        auto found = wholes_.find(note.value);
        if (found == wholes_.end()) {
            return;
        }
        if (note.before == WholeNote::kNone) {
            wholes_.erase(found);
        } else {
            found->second = note.before;
        }
    }

private:
    static void writeOutsideAChange();

    std::vector<std::unique_ptr<Entry>> entries_;
    // Where each open change began, the outermost first.
    std::vector<std::size_t> marks_;
    // The values recorded whole, each with the place of the entry that
    // recorded it. A tree, so that forgetting them at the end of a change
    // costs by how many there are, not by the most a change ever held.
    std::map<ValueId, std::size_t> wholes_;
    int restoring_ = 0;
    std::size_t recorded_ = 0;
};

inline void UndoJournal::writeOutsideAChange()
{
    debugLog(LogLevel::Error, "UndoJournal: a write outside a change and outside restoring, which nothing could undo");
#ifndef NDEBUG
    std::abort();
#endif
}

// ---------------------------------------------------------------------------
// The recorded writes, shared by the containers below.

namespace undo_detail {

template <typename T>
inline constexpr bool isVector = false;
template <typename T, typename A>
inline constexpr bool isVector<std::vector<T, A>> = true;
template <typename T>
inline constexpr bool isSet = false;
template <typename K, typename C, typename A>
inline constexpr bool isSet<std::set<K, C, A>> = true;
template <typename T>
inline constexpr bool isMap = false;
template <typename K, typename V, typename C, typename A>
inline constexpr bool isMap<std::map<K, V, C, A>> = true;

// Where a recorded write finds, at its undo, what it wrote: a container of
// its own...
template <typename C>
struct Whole {
    C& container;
    C* operator()() const noexcept { return &container; }
};

// ...or a part of one entry of a map (the value, or a member of it), found
// again by the entry's key: the undo of a later write may have put back the
// entry's node that was there before it.
template <typename Map, typename Project>
struct PartOfEntry {
    Map& map;
    typename Map::key_type key;
    Project project;
    auto* operator()() const noexcept
    {
        auto it = map.find(key);
        return it == map.end() ? nullptr : &std::invoke(project, it->second);
    }
};

// A value replaced whole. The entry keeps the very value that was there
// (with its buffers) and the container gets a copy to change, so the writes
// of single elements recorded before it find, at their undo, the list they
// left, with the room they left in it.
template <typename Locate, typename T>
struct Replace : UndoJournal::Entry {
    static_assert(std::is_nothrow_swappable_v<T>, "the undo puts the value back by a swap, which cannot throw");
    Replace(UndoJournal& journal, Locate locate, const T& value)
        : journal(journal), locate(std::move(locate)), earlier(value)
    {
    }
    void undo() noexcept override
    {
        journal.forgetWhole(note);
        if (T* value = locate()) {
            using std::swap;
            swap(*value, earlier);
        }
    }
    UndoJournal& journal;
    Locate locate;
    T earlier;
    UndoJournal::WholeNote note;
};

// An append: the undo takes off what stands after the length before it.
template <typename Locate>
struct Append : UndoJournal::Entry {
    Append(Locate locate, std::size_t size) : locate(std::move(locate)), size(size) {}
    void undo() noexcept override
    {
        if (auto* values = locate()) {
            while (values->size() > size) {
                values->pop_back();
            }
        }
    }
    Locate locate;
    std::size_t size;
};

// Elements taken out of a list, each with its place, the first place first:
// the undo puts them back there. The list's room holds them without
// allocating: an erase leaves a vector's capacity as it was, and a later
// write that replaced the list whole has put back the very list.
template <typename Locate, typename T>
struct Erase : UndoJournal::Entry {
    static_assert(std::is_nothrow_default_constructible_v<T> && std::is_nothrow_move_assignable_v<T>,
                  "the undo moves the elements back, which cannot throw");
    explicit Erase(Locate locate) : locate(std::move(locate)) {}
    void undo() noexcept override
    {
        auto* values = locate();
        if (!values) {
            return;
        }
        // Each element left moves up to its place from before, from the back,
        // and the taken ones go into the gaps; below the first gap every
        // element is in its place already.
        std::size_t left = values->size();
        values->resize(left + taken.size());
        std::size_t next = taken.size();
        for (std::size_t place = values->size(); next > 0 && place-- > 0;) {
            if (next > 0 && taken[next - 1].first == place) {
                (*values)[place] = std::move(taken[--next].second);
            } else {
                (*values)[place] = std::move((*values)[--left]);
            }
        }
    }
    Locate locate;
    std::vector<std::pair<std::size_t, T>> taken;
};

// The value of one key of a map, found again by the key in the map (itself
// found by `locate`).
template <typename Locate, typename Map>
struct ValueOfKey {
    Locate locate;
    typename Map::key_type key;
    typename Map::mapped_type* operator()() const noexcept
    {
        auto* map = locate();
        if (!map) {
            return nullptr;
        }
        auto it = map->find(key);
        return it == map->end() ? nullptr : &it->second;
    }
};

// One key of a map or a set written: the undo takes out what is there now
// and puts back the node that was there (none: the key was absent), so that
// putting it back allocates nothing. A map's entry this write made is noted
// as recorded whole (`note`) until the undo.
template <typename Locate, typename Assoc>
struct Put : UndoJournal::Entry {
    Put(Locate locate, const typename Assoc::key_type& key) : locate(std::move(locate)), key(key) {}
    void undo() noexcept override
    {
        if (journal) {
            journal->forgetWhole(note);
        }
        if (auto* container = locate()) {
            container->erase(key);
            if (earlier) {
                container->insert(std::move(earlier));
            }
        }
    }
    Locate locate;
    typename Assoc::key_type key;
    typename Assoc::node_type earlier;
    UndoJournal* journal = nullptr;
    UndoJournal::WholeNote note;
};

// The writes themselves. Each records in `journal` what it replaces when
// the journal records the write (not while restoring), found by `locate` at
// the undo; a null `journal` records nothing (a write into an entry this
// change made, whose undo takes out the entry whole). A write that changes
// nothing asks the journal nothing.

inline bool recordsIn(UndoJournal* journal)
{
    return journal && journal->records();
}

template <typename T, typename Locate>
T& replace(UndoJournal* journal, T& value, Locate locate)
{
    if (recordsIn(journal) && !journal->recordedWhole(UndoJournal::idOf(value))) {
        auto& entry = journal->record(std::make_unique<Replace<Locate, T>>(*journal, std::move(locate), value));
        using std::swap;
        swap(value, entry.earlier);
        entry.note = journal->noteWhole(UndoJournal::idOf(value));
    }
    return value;
}

// A map's entry made by a write: noted as recorded whole by its Put.
template <typename Locate, typename Map>
void noteMade(Put<Locate, Map>& entry, UndoJournal& journal, const typename Map::mapped_type& made)
{
    entry.note = journal.noteWhole(UndoJournal::idOf(made));
    entry.journal = &journal;
}

template <typename Seq, typename Locate>
void append(UndoJournal* journal, Seq& values, typename Seq::value_type element, Locate locate)
{
    if (recordsIn(journal)) {
        journal->record(std::make_unique<Append<Locate>>(std::move(locate), values.size()));
    }
    values.push_back(std::move(element));
}

// Takes out the elements at `places` (the first first).
template <typename T, typename Locate>
void erasePlaces(UndoJournal* journal, std::vector<T>& values, const std::vector<std::size_t>& places, Locate locate)
{
    if (places.empty()) {
        return;
    }
    if (recordsIn(journal)) {
        auto& entry = journal->record(std::make_unique<Erase<Locate, T>>(std::move(locate)));
        entry.taken.reserve(places.size());
        for (std::size_t place : places) {
            entry.taken.emplace_back(place, std::move(values[place]));
        }
    }
    std::size_t kept = places.front();
    std::size_t next = 0;
    for (std::size_t place = places.front(); place < values.size(); ++place) {
        if (next < places.size() && places[next] == place) {
            ++next;
        } else {
            values[kept++] = std::move(values[place]);
        }
    }
    values.erase(values.begin() + static_cast<std::ptrdiff_t>(kept), values.end());
}

// Takes out the elements `pred` picks; answers how many.
template <typename T, typename Pred, typename Locate>
std::size_t eraseIf(UndoJournal* journal, std::vector<T>& values, Pred pred, Locate locate)
{
    std::vector<std::size_t> places;
    for (std::size_t place = 0; place < values.size(); ++place) {
        if (pred(std::as_const(values[place]))) {
            places.push_back(place);
        }
    }
    erasePlaces(journal, values, places, std::move(locate));
    return places.size();
}

// The value of `key` to change (made when absent). A value that was there
// is replaced in place (see Replace): it stays where it is, so a reference
// to it stays good, and the entry keeps what it held.
template <typename Map, typename Locate>
typename Map::mapped_type& editKey(UndoJournal* journal, Map& map, const typename Map::key_type& key, Locate locate)
{
    auto it = map.find(key);
    if (!recordsIn(journal)) {
        return it != map.end() ? it->second : map[key];
    }
    if (it != map.end()) {
        return replace(journal, it->second, ValueOfKey<Locate, Map>{std::move(locate), key});
    }
    auto& entry = journal->record(std::make_unique<Put<Locate, Map>>(std::move(locate), key));
    auto& made = map[key];
    noteMade(entry, *journal, made);
    return made;
}

// Whether `key` was new.
template <typename Set, typename Locate>
bool insertKey(UndoJournal* journal, Set& set, const typename Set::key_type& key, Locate locate)
{
    if (set.count(key)) {
        return false;
    }
    if (recordsIn(journal)) {
        journal->record(std::make_unique<Put<Locate, Set>>(std::move(locate), key));
    }
    set.insert(key);
    return true;
}

// Takes `key` out; its node is kept for the undo, not copied. Whether it was there.
template <typename Assoc, typename Locate>
bool eraseKey(UndoJournal* journal, Assoc& container, const typename Assoc::key_type& key, Locate locate)
{
    auto it = container.find(key);
    if (it == container.end()) {
        return false;
    }
    if (recordsIn(journal)) {
        auto& entry = journal->record(std::make_unique<Put<Locate, Assoc>>(std::move(locate), key));
        entry.earlier = container.extract(it);
    } else {
        container.erase(it);
    }
    return true;
}

}  // namespace undo_detail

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
public:
    using Undoable::Undoable;

    const T& get() const noexcept { return value_; }
    // The value to change; what it holds now is put back if the change is undone.
    T& edit() { return undo_detail::replace(&journal_, value_, undo_detail::Whole<T>{value_}); }

private:
    T value_{};
};

// A list: an append records only the length before it, an erase the
// elements it takes out.
template <typename T>
class UndoableVector : public Undoable {
public:
    using Undoable::Undoable;

    const std::vector<T>& get() const noexcept { return values_; }
    auto begin() const noexcept { return values_.begin(); }
    auto end() const noexcept { return values_.end(); }
    std::size_t size() const noexcept { return values_.size(); }
    bool empty() const noexcept { return values_.empty(); }

    void push_back(T value) { undo_detail::append(&journal_, values_, std::move(value), self()); }
    // Takes out the elements `pred` picks; answers how many.
    template <typename Pred>
    std::size_t eraseIf(Pred pred)
    {
        return undo_detail::eraseIf(&journal_, values_, pred, self());
    }
    // The whole list to change in any other way; a copy of it is recorded.
    std::vector<T>& edit() { return undo_detail::replace(&journal_, values_, self()); }

private:
    undo_detail::Whole<std::vector<T>> self() noexcept { return {values_}; }

    std::vector<T> values_;
};

// A map written key by key: a write records that key's value as it was (the
// very value, swapped back by the undo, so that putting it back allocates
// nothing), or that it was absent.
// One element of an entry (a member of a list in it, a key of a set or a map
// in it) is written through in(), which records that element only.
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

    // The value of `key` to change whole (made when absent); the entry as it
    // is now is put back if the change is undone.
    V& edit(const K& key) { return undo_detail::editKey(&journal_, map_, key, self()); }
    // Takes `key` out; its node is kept for the undo, not copied.
    bool erase(const K& key) { return undo_detail::eraseKey(&journal_, map_, key, self()); }

    // One part of the entry of `key`, written element by element: the value
    // itself, or one of its members (`&Group::members`).
    template <typename Project>
    class Part {
    public:
        using Type = std::remove_reference_t<std::invoke_result_t<const Project&, V&>>;

        Part(UndoableMap& owner, K key, Project project)
            : owner_(owner), key_(std::move(key)), project_(std::move(project))
        {
        }

        // A list's writes. An append makes the entry when it is absent.
        template <typename E = Type>
            requires undo_detail::isVector<E>
        void push_back(typename E::value_type element)
        {
            auto [part, journal] = reach();
            undo_detail::append(journal, *part, std::move(element), locate());
        }
        // Takes out the elements `pred` picks; answers how many.
        template <typename Pred, typename E = Type>
            requires undo_detail::isVector<E>
        std::size_t eraseIf(Pred pred)
        {
            Type* part = there();
            return part ? undo_detail::eraseIf(&owner_.journal_, *part, pred, locate()) : 0;
        }

        // Takes out the first element, when there is one.
        template <typename E = Type>
            requires undo_detail::isVector<E>
        void eraseFront()
        {
            if (Type* part = there(); part && !part->empty()) {
                undo_detail::erasePlaces(&owner_.journal_, *part, {0}, locate());
            }
        }

        // A set's writes: whether `key` was new, or was there. An insert
        // makes the entry when it is absent.
        template <typename E = Type>
            requires undo_detail::isSet<E>
        bool insert(const typename E::key_type& key)
        {
            if (Type* part = there(); part && part->count(key)) {
                return false;
            }
            auto [part, journal] = reach();
            return undo_detail::insertKey(journal, *part, key, locate());
        }
        template <typename E = Type>
            requires undo_detail::isSet<E> || undo_detail::isMap<E>
        bool erase(const typename E::key_type& key)
        {
            Type* part = there();
            return part && undo_detail::eraseKey(&owner_.journal_, *part, key, locate());
        }
        // A map's: the value of `key` to change (both made when absent),
        // recorded alone.
        template <typename E = Type>
            requires undo_detail::isMap<E>
        typename E::mapped_type& edit(const typename E::key_type& key)
        {
            auto [part, journal] = reach();
            return undo_detail::editKey(journal, *part, key, locate());
        }

        // The part to change whole (a text of the entry); a copy of the part
        // alone is recorded.
        Type& edit()
        {
            auto [part, journal] = reach();
            return undo_detail::replace(journal, *part, locate());
        }

    private:
        // The part and the journal its write is recorded in, the entry made
        // when absent: recorded as made, its undo takes out the entry whole,
        // so the write into it records nothing of its own (null journal).
        std::pair<Type*, UndoJournal*> reach()
        {
            auto& map = owner_.map_;
            UndoJournal* journal = &owner_.journal_;
            auto it = map.find(key_);
            if (it == map.end()) {
                using Made = undo_detail::Put<undo_detail::Whole<Map>, Map>;
                Made* entry =
                    journal->records() ? &journal->record(std::make_unique<Made>(owner_.self(), key_)) : nullptr;
                it = map.try_emplace(key_).first;
                if (entry) {
                    undo_detail::noteMade(*entry, *journal, it->second);
                }
                journal = nullptr;
            }
            return {&std::invoke(project_, it->second), journal};
        }
        // The part when its entry is there (else null: nothing to write).
        Type* there() const
        {
            auto it = owner_.map_.find(key_);
            return it == owner_.map_.end() ? nullptr : &std::invoke(project_, it->second);
        }
        undo_detail::PartOfEntry<Map, Project> locate() const { return {owner_.map_, key_, project_}; }

        UndoableMap& owner_;
        K key_;
        Project project_;
    };

    // The value of `key`, to write element by element.
    Part<std::identity> in(const K& key) { return {*this, key, {}}; }
    // The member `member` of the value of `key`, to write element by element.
    template <typename M>
    Part<M V::*> in(const K& key, M V::*member)
    {
        return {*this, key, member};
    }

private:
    undo_detail::Whole<Map> self() noexcept { return {map_}; }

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
    bool insert(const K& key) { return undo_detail::insertKey(&journal_, set_, key, self()); }
    bool erase(const K& key) { return undo_detail::eraseKey(&journal_, set_, key, self()); }

private:
    undo_detail::Whole<Set> self() noexcept { return {set_}; }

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
