/*
 * Stores constraints per view in a process-wide registry and turns them into frames whenever a
 * superview lays out its subviews. ConstraintMaker hands out ConstraintBuilders during a make
 * block, and their build expands each relation into LayoutConstraint records. makeConstraints,
 * updateConstraints and remakeConstraints put those records into the registry, then mark the
 * superview for layout and install the layout-pass hook. On layout, layoutSubviewsOf gathers the
 * constrained direct subviews into Items, and a Solver propagates equalities strongest first into
 * four slots per axis, filling open axes with the content size or the current position.
 * Inequalities left broken are held at their bound and everything is solved again, for at most six
 * rounds, before frames are written and required clashes are logged for takeConflicts.
 */
#include "platform/ui/LayoutBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include "platform/core/Log.h"
#include "platform/ui/ScrollView.h"

namespace ui {

namespace {

// Tolerance in points: values that differ by no more than this count as equal, both when apply
// checks for a clash and when holds tests an inequality.
constexpr double kEpsilon = 0.001;

// --- Attributes --------------------------------------------------------------

bool isHorizontal(LayoutAttribute a)
{
    // Leading and trailing count as horizontal, like left and right. The answer picks axis 0
    // (horizontal) or axis 1 (vertical) throughout the solver.
    switch (a) {
    case LayoutAttribute::Left:
    case LayoutAttribute::Right:
    case LayoutAttribute::Leading:
    case LayoutAttribute::Trailing:
    case LayoutAttribute::Width:
    case LayoutAttribute::CenterX:
        return true;
    default:
        return false;
    }
}

bool isSize(LayoutAttribute a)
{
    // Width and height name an extent rather than a position, which changes how build, fill and
    // attributeValue treat them.
    return a == LayoutAttribute::Width || a == LayoutAttribute::Height;
}

// The slot of an axis an attribute speaks about.
enum Slot { Min = 0, Max = 1, Mid = 2, Extent = 3 };

// Leading maps to Min and trailing to Max, exactly as left and right do; width and height fall to
// the default, Extent.
Slot slotOf(LayoutAttribute a)
{
    switch (a) {
    case LayoutAttribute::Left:
    case LayoutAttribute::Top:
    case LayoutAttribute::Leading:
        return Min;
    case LayoutAttribute::Right:
    case LayoutAttribute::Bottom:
    case LayoutAttribute::Trailing:
        return Max;
    case LayoutAttribute::CenterX:
    case LayoutAttribute::CenterY:
        return Mid;
    default:
        return Extent;
    }
}

const char* attributeName(LayoutAttribute a)
{
    switch (a) {
    case LayoutAttribute::Left: return "left";
    case LayoutAttribute::Right: return "right";
    case LayoutAttribute::Top: return "top";
    case LayoutAttribute::Bottom: return "bottom";
    case LayoutAttribute::Leading: return "leading";
    case LayoutAttribute::Trailing: return "trailing";
    case LayoutAttribute::Width: return "width";
    case LayoutAttribute::Height: return "height";
    case LayoutAttribute::CenterX: return "centerX";
    case LayoutAttribute::CenterY: return "centerY";
    }
    // Reached only for a value outside the listed enumerators.
    return "?";
}

// Builds a log label from the class name, a nonzero tag and the accessibility text: a Label with
// tag 3 and text Hi gives Label#3"Hi". A null view gives (gone).
std::string itemName(const std::shared_ptr<View>& view)
{
    if (!view) {
        return "(gone)";
    }
    std::string name = view->className();
    if (view->tag() != 0) {
        name += "#" + std::to_string(view->tag());
    }
    std::string text = view->accessibilityText();
    if (!text.empty()) {
        name += "\"" + text + "\"";
    }
    return name;
}

std::string formatNumber(double v)
{
    char buffer[32];
    // %g drops trailing zeros, so 20.0 prints as 20 and 0.5 as 0.5.
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

// --- The registry ------------------------------------------------------------

struct Entry {
    // Held weakly so the registry never keeps a view alive. Locking it tells whether the address
    // key still belongs to the view that made the entry.
    std::weak_ptr<View> view;
    std::vector<LayoutConstraint> constraints;
};

// Keyed by raw address, which a later view can reuse once the first is freed; entryFor checks the
// weak reference to catch that.
std::unordered_map<const View*, Entry>& layoutRegistry()
{
    // Never freed: what goes at exit may still reach it.
    static auto* entries = new std::unordered_map<const View*, Entry>;
    return *entries;
}

std::vector<std::string>& conflictLog()
{
    // Never freed: what goes at exit may still reach it.
    static auto* lines = new std::vector<std::string>;
    return *lines;
}

// The entry of a live view (an entry left by a freed view at the same address is dropped).
Entry* entryFor(const View& view)
{
    // A mismatch erases the entry, so even read-only callers such as constraintsOf can shrink the
    // registry.
    auto& reg = layoutRegistry();
    auto it = reg.find(&view);
    if (it == reg.end()) {
        return nullptr;
    }
    auto alive = it->second.view.lock();
    if (!alive || alive.get() != &view) {
        reg.erase(it);
        return nullptr;
    }
    return &it->second;
}

// The entry of a view, made when missing. Entries of freed views are swept
// out now and then as the registry grows.
Entry* entryForMaking(const std::shared_ptr<View>& view)
{
    // Sweep threshold. After each sweep it becomes twice the number of survivors, never below 256:
    // 300 entries with 200 alive move the next sweep to 400, which spreads the cost of sweeping
    // over insertions.
    static size_t sweepAt = 256;
    auto& reg = layoutRegistry();
    if (reg.size() >= sweepAt) {
        for (auto it = reg.begin(); it != reg.end();) {
            it = it->second.view.expired() ? reg.erase(it) : std::next(it);
        }
        sweepAt = std::max<size_t>(256, reg.size() * 2);
    }
    // entryFor has already erased any entry left at this address by a freed view, so the lookup
    // below makes a fresh one.
    if (Entry* entry = entryFor(*view)) {
        return entry;
    }
    Entry& entry = reg[view.get()];
    entry.view = view;
    entry.constraints.clear();
    return &entry;
}

// Installed as the view layout-pass hook. An empty registry means no view has constraints, so the
// solver is skipped.
void layoutHook(View& view)
{
    if (!layoutRegistry().empty()) {
        LayoutBuilder::layoutSubviewsOf(view);
    }
}

// A view's frame is set when its superview lays out its subviews, so only the superview is marked;
// a view without a superview is just registered.
void markForLayout(View& view)
{
    View::setLayoutPassHook(&layoutHook);
    if (View* super = view.superview()) {
        super->setNeedsLayout();
    }
}

// Matches constraints for updateConstraints while ignoring constant and priority. Other items
// compare by locked pointer, and multipliers match within 1e-9.
bool sameShape(const LayoutConstraint& a, const LayoutConstraint& b)
{
    return a.firstAttribute == b.firstAttribute && a.relation == b.relation && a.hasSecondItem == b.hasSecondItem &&
           (!a.hasSecondItem || (a.secondItem.lock() == b.secondItem.lock() && a.secondAttribute == b.secondAttribute)) &&
           std::abs(a.multiplier - b.multiplier) < 1e-9;
}

// --- The solver --------------------------------------------------------------

// One axis of one view: what is known of its minimum edge, maximum edge,
// middle and extent, and how strongly each value is held.
struct Axis {
    // Indexed by Slot; an empty optional means the slot is not known in this solve.
    std::array<std::optional<double>, 4> known;
    // The priority that set each known slot. It is 0 for values filled from the content size or
    // the current frame, so any constraint can displace those.
    std::array<double, 4> strength{0, 0, 0, 0};
    // Set in run when any constraint's first attribute lies on this axis. It decides in fill
    // between the content size and the current size.
    bool hasConstraints = false;

    int count() const
    {
        int n = 0;
        for (auto& k : known) {
            n += k ? 1 : 0;
        }
        return n;
    }
    // Any two slots fix the other two, as value shows for every pair.
    bool resolved() const { return count() >= 2; }

    // The value of a slot, known or derived from two others.
    std::optional<double> value(Slot s) const
    {
        if (known[s]) {
            return known[s];
        }
        const auto& mn = known[Min];
        const auto& mx = known[Max];
        const auto& md = known[Mid];
        const auto& ex = known[Extent];
        // Example: Mid 100 and Extent 40 give Min 80 and Max 120. With fewer than two slots known,
        // every unknown slot yields nullopt.
        switch (s) {
        case Min:
            if (mx && ex) return *mx - *ex;
            if (md && ex) return *md - *ex / 2;
            if (mx && md) return 2 * *md - *mx;
            break;
        case Max:
            if (mn && ex) return *mn + *ex;
            if (md && ex) return *md + *ex / 2;
            if (mn && md) return 2 * *md - *mn;
            break;
        case Mid:
            if (mn && mx) return (*mn + *mx) / 2;
            if (mn && ex) return *mn + *ex / 2;
            if (mx && ex) return *mx - *ex / 2;
            break;
        case Extent:
            if (mn && mx) return *mx - *mn;
            if (mn && md) return 2 * (*md - *mn);
            if (mx && md) return 2 * (*mx - *md);
            break;
        }
        return std::nullopt;
    }

    // The strongest priority holding a slot (directly or through the two slots deriving it).
    double holdOn(Slot s) const
    {
        if (known[s]) {
            return strength[s];
        }
        // An unknown slot is held only as firmly as the weaker of a pair deriving it, and the
        // strongest pair counts. Min at 1000 with Extent at 0 holds Max at 0, so a Low constraint
        // on Max may move it.
        double best = 0;
        for (int a = 0; a < 4; ++a) {
            for (int b = a + 1; b < 4; ++b) {
                if (a != s && b != s && known[a] && known[b]) {
                    best = std::max(best, std::min(strength[a], strength[b]));
                }
            }
        }
        return best;
    }
};

struct Item {
    std::shared_ptr<View> view;
    // Copies of the registry's constraints, minus those whose other view is gone. Working points
    // into this vector, so it must not change once solving begins.
    std::vector<LayoutConstraint> constraints;
    Axis axes[2];  // horizontal, vertical
};

// A constraint being solved, with whether it has been used.
struct Working {
    // Points into an Item's constraints; it stays valid only while the items vector passed to the
    // Solver is left unchanged.
    const LayoutConstraint* constraint;
    Item* item;
    // Reset at the start of every solve and set once the constraint has been applied.
    bool done = false;
    bool active = false;  // an inequality held at its bound
};

class Solver {
public:
    Solver(View& container, std::vector<Item>& items) : container_(container), items_(items)
    {
        for (auto& item : items_) {
            // index_ lets attributeValue read a sibling's solved slots instead of its current
            // frame.
            index_[item.view.get()] = &item;
        }
    }

    void run()
    {
        std::vector<Working> equalities;
        std::vector<Working> inequalities;
        for (auto& item : items_) {
            // Inequalities are kept apart so they join the work list only once activated.
            for (auto& c : item.constraints) {
                (c.relation == LayoutRelation::Equal ? equalities : inequalities).push_back({&c, &item});
                item.axes[isHorizontal(c.firstAttribute) ? 0 : 1].hasConstraints = true;
            }
        }
        auto byPriority = [](const Working& a, const Working& b) {
            return a.constraint->priority > b.constraint->priority;
        };
        // Stable sorts keep declaration order among equal priorities, which decides who wins a tie
        // in apply.
        std::stable_sort(equalities.begin(), equalities.end(), byPriority);
        std::stable_sort(inequalities.begin(), inequalities.end(), byPriority);

        // Inequalities that do not hold are held at their bound and everything
        // is solved again, a few rounds at most.
        for (int round = 0; round < 6; ++round) {
            // Each solve starts over, so only the conflicts of the last round are reported.
            conflicts_.clear();
            solve(equalities, inequalities);
            bool changed = false;
            for (auto& w : inequalities) {
                if (!w.active && !holds(w)) {
                    // An activated inequality is never released, so every round that continues
                    // adds at least one. The loop ends when none is added, or after six rounds.
                    w.active = true;
                    changed = true;
                }
            }
            if (!changed) {
                break;
            }
        }
        for (auto& line : conflicts_) {
            platform::debugLog("Unable to satisfy constraints in %s: %s", itemName(container_.sharedView()).c_str(),
                               line.c_str());
            auto& log = conflictLog();
            // The shared log stops growing at 200 lines until takeConflicts empties it; the debug
            // log still gets every line.
            if (log.size() < 200) {
                log.push_back(line);
            }
        }
        for (auto& item : items_) {
            Rect old = item.view->frame();
            // Min and Extent are derived from whichever slots were set; the fallbacks keep the old
            // frame's values.
            double x = item.axes[0].value(Min).value_or(old.x());
            double w = item.axes[0].value(Extent).value_or(old.width());
            double y = item.axes[1].value(Min).value_or(old.y());
            double h = item.axes[1].value(Extent).value_or(old.height());
            // Negative extents, for example a right edge solved left of the left edge, clamp to 0.
            // setFrame is called only when the frame changes.
            Rect next(x, y, std::max(0.0, w), std::max(0.0, h));
            if (!(next == old)) {
                item.view->setFrame(next);
            }
        }
    }

private:
    void solve(std::vector<Working>& equalities, std::vector<Working>& inequalities)
    {
        // Known slots are cleared every round. Strengths are left in place, but they are only read
        // for known slots.
        for (auto& item : items_) {
            item.axes[0].known.fill(std::nullopt);
            item.axes[1].known.fill(std::nullopt);
        }
        std::vector<Working*> work;
        for (auto& w : equalities) {
            w.done = false;
        }
        for (auto& w : inequalities) {
            w.done = false;
        }
        // Held inequalities join the equalities at their priority.
        for (auto& w : equalities) {
            work.push_back(&w);
        }
        for (auto& w : inequalities) {
            if (w.active) {
                work.push_back(&w);
            }
        }
        std::stable_sort(work.begin(), work.end(), [](const Working* a, const Working* b) {
            return a->constraint->priority > b->constraint->priority;
        });

        // Propagation runs until it is stuck; then one open axis gets a default and propagation
        // resumes with it. fill always leaves that axis resolved and pass 2 accepts any unresolved
        // axis, so the loop ends once every axis is resolved.
        for (;;) {
            propagate(work);
            if (!completeOneAxis(inequalities)) {
                break;
            }
        }
    }

    // Applies every equality whose other side is known, strongest first,
    // until nothing more can be applied.
    void propagate(std::vector<Working*>& work)
    {
        bool progress = true;
        while (progress) {
            progress = false;
            for (Working* w : work) {
                if (w->done) {
                    continue;
                }
                const LayoutConstraint& c = *w->constraint;
                // A constraint whose other side is not known yet waits. One whose other view is
                // gone never applies.
                auto rhs = secondValue(c);
                if (!rhs) {
                    continue;
                }
                // Marked before apply, so a constraint whose value apply drops is not retried in
                // this solve.
                w->done = true;
                progress = true;
                apply(*w->item, c, *rhs);
                // A stronger constraint that was waiting comes first again.
                break;
            }
        }
    }

    void apply(Item& item, const LayoutConstraint& c, double value)
    {
        Axis& axis = item.axes[isHorizontal(c.firstAttribute) ? 0 : 1];
        Slot s = slotOf(c.firstAttribute);
        // Example: Min 0 and Extent 100 are held at strength 0, and a required Max == 300 finds
        // Max at 100 with holdOn 0. Both slots are reset, Max becomes 300, and a later fill
        // completes the axis.
        auto current = axis.value(s);
        if (current && std::abs(*current - value) > kEpsilon && axis.holdOn(s) < c.priority) {
            // Weaker values (content sizes, kept positions, weaker constraints) give way.
            for (int k = 0; k < 4; ++k) {
                // Only slots weaker than the new constraint are dropped. Stronger ones stay and
                // may still derive a value that clashes.
                if (axis.known[k] && axis.strength[k] < c.priority) {
                    axis.known[k].reset();
                }
            }
            current = axis.value(s);
        }
        // Any value that can already be derived wins from here. The new value is dropped, and a
        // difference above kEpsilon counts as a clash.
        if (current) {
            if (std::abs(*current - value) > kEpsilon) {
                double held = axis.holdOn(s);
                // Only a clash of required against required is recorded; every other loss is
                // silent.
                if (c.priority >= LayoutPriority::Required && held >= LayoutPriority::Required) {
                    conflicts_.push_back(c.describe() + " (" + attributeName(c.firstAttribute) + " is already " +
                                         formatNumber(*current) + ", wants " + formatNumber(value) + ")");
                }
            }
            return;
        }
        axis.known[s] = value;
        axis.strength[s] = c.priority;
    }

    // Fills one axis that constraints leave open: its content size, or its
    // current position. Answers whether anything was filled.
    bool completeOneAxis(const std::vector<Working>& inequalities)
    {
        // Axes with one value known come first (horizontal before vertical,
        // so heights can follow the resolved widths), then axes no
        // constraint speaks about, then axes waiting on a cycle.
        for (int pass = 0; pass < 3; ++pass) {
            for (int a = 0; a < 2; ++a) {
                for (auto& item : items_) {
                    Axis& axis = item.axes[a];
                    if (axis.resolved()) {
                        continue;
                    }
                    int n = axis.count();
                    // Pass 2 takes any unresolved axis, so an axis caught in a cycle gets a
                    // default instead of stalling the loop.
                    bool eligible = (pass == 0 && n == 1) || (pass == 1 && n == 0 && !axis.hasConstraints) || pass == 2;
                    if (!eligible) {
                        continue;
                    }
                    // Returning after one fill lets propagation use the new value before another
                    // axis is defaulted.
                    fill(item, a, inequalities);
                    return true;
                }
            }
        }
        return false;
    }

    void fill(Item& item, int a, const std::vector<Working>& inequalities)
    {
        Axis& axis = item.axes[a];
        Rect frame = item.view->frame();
        double currentMin = a == 0 ? frame.x() : frame.y();
        double currentExtent = a == 0 ? frame.width() : frame.height();
        // An axis without its extent gets one first; an axis that already has its extent is pinned
        // at its current position.
        if (!axis.known[Extent]) {
            double extent = currentExtent;
            // With no constraint on the axis the current frame size is kept; otherwise the view's
            // content size is used.
            if (axis.hasConstraints) {
                extent = contentExtent(item, a);
                // Size bounds that can be known now keep the content size inside them.
                for (auto& w : inequalities) {
                    const LayoutConstraint& c = *w.constraint;
                    if (w.item != &item || !isSize(c.firstAttribute) || isHorizontal(c.firstAttribute) != (a == 0)) {
                        continue;
                    }
                    // Every size inequality of this view on this axis counts, active or not,
                    // whenever its bound can be computed. Content width 180 with width <= 150 and
                    // width >= 40 gives 150.
                    if (auto bound = secondValue(c)) {
                        if (c.relation == LayoutRelation::LessThanOrEqual) {
                            extent = std::min(extent, *bound);
                        } else {
                            extent = std::max(extent, *bound);
                        }
                    }
                }
            }
            axis.known[Extent] = extent;
            // Strength 0 lets any constraint that arrives later replace this value.
            axis.strength[Extent] = 0;
        } else {
            axis.known[Min] = currentMin;
            axis.strength[Min] = 0;
        }
        // With no slot known beforehand, one value is not enough, so the current position joins
        // it.
        if (!axis.resolved()) {
            axis.known[Min] = currentMin;
            axis.strength[Min] = 0;
        }
    }

    // The size the view wants along an axis (labels and buttons: their text).
    double contentExtent(Item& item, int a)
    {
        // Width is asked with no proposed size, and height with the resolved width (0 if unknown).
        // This is why pass 0 fills horizontal axes first.
        if (a == 0) {
            return item.view->sizeThatFits({0, 0}).width;
        }
        double width = item.axes[0].value(Extent).value_or(0);
        return item.view->sizeThatFits({width, 0}).height;
    }

    bool holds(const Working& w)
    {
        const LayoutConstraint& c = *w.constraint;
        auto rhs = secondValue(c);
        const Axis& axis = w.item->axes[isHorizontal(c.firstAttribute) ? 0 : 1];
        auto lhs = axis.value(slotOf(c.firstAttribute));
        // A missing side counts as holding, so it never activates an inequality.
        if (!rhs || !lhs) {
            return true;  // nothing to compare with (a view gone away)
        }
        if (c.relation == LayoutRelation::LessThanOrEqual) {
            return *lhs <= *rhs + kEpsilon;
        }
        return *lhs >= *rhs - kEpsilon;
    }

    // The other side of a constraint in the container's coordinates, when known.
    std::optional<double> secondValue(const LayoutConstraint& c)
    {
        // Without a second item the multiplier plays no part: the constant is the value.
        if (!c.hasSecondItem) {
            return c.constant;
        }
        auto other = c.secondItem.lock();
        if (!other) {
            return std::nullopt;
        }
        auto v = attributeValue(*other, c.secondAttribute);
        if (!v) {
            return std::nullopt;
        }
        // Example: other.width 200 with multiplier 0.5 and constant 10 gives 110.
        return *v * c.multiplier + c.constant;
    }

    std::optional<double> attributeValue(View& view, LayoutAttribute attribute)
    {
        bool horizontal = isHorizontal(attribute);
        Slot s = slotOf(attribute);
        // Views under layout answer from their solved slots. Until a slot is known it answers
        // nullopt, which makes the constraint wait.
        auto it = index_.find(&view);
        if (it != index_.end()) {
            return it->second->axes[horizontal ? 0 : 1].value(s);
        }
        Rect r;
        if (&view == &container_) {
            // Inside a scroll view the relations speak of the content, which
            // starts at the origin whatever the scroll position.
            r = dynamic_cast<ScrollView*>(&container_) ? Rect(Point{}, container_.bounds().size) : container_.bounds();
        } else if (isSize(attribute)) {
            r = Rect(Point{}, view.bounds().size);
        } else {
            // Any other view is measured through its current frame, converted into the container's
            // coordinates.
            r = view.convertRectToView(view.bounds(), &container_);
        }
        double mn = horizontal ? r.minX() : r.minY();
        double ex = horizontal ? r.width() : r.height();
        switch (s) {
        case Min: return mn;
        // Example: a rect at x 10 with width 50 gives Max 60 and Mid 35.
        case Max: return mn + ex;
        case Mid: return mn + ex / 2;
        case Extent: return ex;
        }
        return std::nullopt;
    }

    View& container_;
    std::vector<Item>& items_;
    std::unordered_map<const View*, Item*> index_;
    // Cleared at the start of every round and filled by apply.
    std::vector<std::string> conflicts_;
};

}  // namespace

// --- Descriptions ----------------------------------------------------------------

std::string LayoutConstraint::describe() const
{
    // Example output: Label.left == View.left * 2 - 8 @250. The priority is shown only below
    // Required.
    std::string out = itemName(firstItem.lock()) + "." + attributeName(firstAttribute);
    out += relation == LayoutRelation::Equal ? " == " : relation == LayoutRelation::LessThanOrEqual ? " <= " : " >= ";
    if (hasSecondItem) {
        out += itemName(secondItem.lock()) + "." + attributeName(secondAttribute);
        if (multiplier != 1) {
            out += " * " + formatNumber(multiplier);
        }
        if (constant != 0) {
            out += (constant > 0 ? " + " : " - ") + formatNumber(std::abs(constant));
        }
    } else {
        out += formatNumber(constant);
    }
    if (priority < LayoutPriority::Required) {
        out += " @" + formatNumber(priority);
    }
    return out;
}

// --- Builders ----------------------------------------------------------------------

ConstraintBuilder& ConstraintBuilder::add(LayoutAttribute attribute)
{
    attributes_.push_back(attribute);
    return *this;
}

ConstraintBuilder& ConstraintBuilder::relate(LayoutRelation relation, const LayoutTarget& target)
{
    relation_ = relation;
    target_ = target;
    return *this;
}

ConstraintBuilder& ConstraintBuilder::offset(double amount)
{
    // Offsets add up, so offset(5).offset(3) gives 8; the other setters replace their value.
    offset_ += amount;
    return *this;
}

ConstraintBuilder& ConstraintBuilder::insets(const EdgeInsets& insets)
{
    insets_ = insets;
    return *this;
}

ConstraintBuilder& ConstraintBuilder::sizeOffset(Size amount)
{
    sizeOffset_ = amount;
    return *this;
}

ConstraintBuilder& ConstraintBuilder::centerOffset(Point amount)
{
    centerOffset_ = amount;
    return *this;
}

ConstraintBuilder& ConstraintBuilder::multipliedBy(double factor)
{
    multiplier_ = factor;
    return *this;
}

ConstraintBuilder& ConstraintBuilder::priority(double value)
{
    priority_ = value;
    return *this;
}

std::vector<LayoutConstraint> ConstraintBuilder::build() const
{
    std::vector<LayoutConstraint> out;
    auto view = view_.lock();
    // Without a live view or a target nothing is built, and only the missing target is logged.
    if (!view || !target_) {
        if (view && !target_) {
            platform::debugLog("LayoutBuilder: a relation of %s has no other side; ignored", itemName(view).c_str());
        }
        return out;
    }
    const LayoutTarget& t = *target_;
    for (LayoutAttribute attr : attributes_) {
        LayoutConstraint c;
        c.firstItem = view;
        c.firstAttribute = attr;
        c.relation = relation_;
        c.priority = priority_;
        c.multiplier = multiplier_;
        // Example: edges().equalTo(superview).inset(10) gives top +10, left +10, bottom -10 and
        // right -10.
        double extra = offset_;
        switch (attr) {
        case LayoutAttribute::Left:
        case LayoutAttribute::Leading: extra += insets_.left; break;
        case LayoutAttribute::Top: extra += insets_.top; break;
        case LayoutAttribute::Right:
        case LayoutAttribute::Trailing: extra -= insets_.right; break;
        case LayoutAttribute::Bottom: extra -= insets_.bottom; break;
        case LayoutAttribute::Width: extra += sizeOffset_.width; break;
        case LayoutAttribute::Height: extra += sizeOffset_.height; break;
        case LayoutAttribute::CenterX: extra += centerOffset_.x; break;
        case LayoutAttribute::CenterY: extra += centerOffset_.y; break;
        }
        if (t.isView) {
            auto other = t.view.lock();
            if (!other) {
                // Every attribute meets the same gone view, so the builder yields nothing.
                platform::debugLog("LayoutBuilder: %s relates to a view that is gone; ignored", itemName(view).c_str());
                continue;
            }
            c.hasSecondItem = true;
            c.secondItem = other;
            // A plain view target relates the same attribute; an anchor target names its own.
            c.secondAttribute = t.attribute.value_or(attr);
            c.constant = extra;
        } else {
            double number = 0;
            if (t.value) {
                number = *t.value;
            } else if (t.size) {
                // A size target gives 0 to any attribute other than width and height.
                number = attr == LayoutAttribute::Width ? t.size->width
                         : attr == LayoutAttribute::Height ? t.size->height
                                                            : 0;
            } else if (t.point) {
                number = isHorizontal(attr) ? t.point->x : t.point->y;
            }
            if (isSize(attr)) {
                // A plain size (times the multiplier when one is given).
                c.hasSecondItem = false;
                // Example: width().equalTo(100).multipliedBy(0.5) becomes width == 50, with the
                // multiplier reset to 1.
                c.constant = number * multiplier_ + extra;
                c.multiplier = 1;
            } else {
                // A distance from the same edge of the superview.
                View* super = view->superview();
                // The superview is read when build runs. Without one, the number becomes an
                // absolute coordinate.
                if (super) {
                    c.hasSecondItem = true;
                    c.secondItem = super->sharedView();
                    c.secondAttribute = attr;
                    c.constant = number + extra;
                } else {
                    c.hasSecondItem = false;
                    c.constant = number + extra;
                }
            }
        }
        out.push_back(std::move(c));
    }
    return out;
}

ConstraintBuilder& ConstraintMaker::start(std::vector<LayoutAttribute> attributes)
{
    // Builders live behind unique_ptr, so references already handed out stay valid as the vector
    // grows.
    builders_.push_back(std::unique_ptr<ConstraintBuilder>(new ConstraintBuilder(view_)));
    builders_.back()->attributes_ = std::move(attributes);
    return *builders_.back();
}

ConstraintBuilder& ConstraintMaker::edges()
{
    return start({LayoutAttribute::Top, LayoutAttribute::Left, LayoutAttribute::Bottom, LayoutAttribute::Right});
}

std::vector<LayoutConstraint> ConstraintMaker::constraints() const
{
    std::vector<LayoutConstraint> out;
    // Constraints come out in the order relations were started, and in attribute order within each
    // relation.
    for (auto& b : builders_) {
        auto part = b->build();
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// --- LayoutBuilder -------------------------------------------------------------------

void LayoutBuilder::makeConstraints(const std::shared_ptr<View>& view, const MakeBlock& block)
{
    if (!view) {
        return;
    }
    ConstraintMaker maker(view);
    if (block) {
        block(maker);
    }
    // Built after the block returns, so targets and superviews are read at that moment.
    auto made = maker.constraints();
    Entry* entry = entryForMaking(view);
    // Appends without checking for duplicates: making the same block twice installs each
    // constraint twice.
    entry->constraints.insert(entry->constraints.end(), made.begin(), made.end());
    markForLayout(*view);
}

void LayoutBuilder::updateConstraints(const std::shared_ptr<View>& view, const MakeBlock& block)
{
    if (!view) {
        return;
    }
    ConstraintMaker maker(view);
    if (block) {
        block(maker);
    }
    auto made = maker.constraints();
    Entry* entry = entryForMaking(view);
    for (auto& c : made) {
        // The first old constraint of the same shape takes the new constant and priority. A second
        // new constraint of that shape changes the same old one again.
        auto it = std::find_if(entry->constraints.begin(), entry->constraints.end(),
                               [&c](const LayoutConstraint& old) { return sameShape(old, c); });
        if (it != entry->constraints.end()) {
            it->constant = c.constant;
            it->priority = c.priority;
        } else {
            entry->constraints.push_back(c);
        }
    }
    markForLayout(*view);
}

void LayoutBuilder::remakeConstraints(const std::shared_ptr<View>& view, const MakeBlock& block)
{
    if (!view) {
        return;
    }
    // Removing first means entryForMaking creates a new, empty entry for the make step.
    removeConstraints(*view);
    makeConstraints(view, block);
}

void LayoutBuilder::removeConstraints(const View& view)
{
    if (entryFor(view)) {
        // No layout is requested here. layoutSubviewsOf skips views without an entry, so the frame
        // stays as last set.
        layoutRegistry().erase(&view);
    }
}

std::vector<LayoutConstraint> LayoutBuilder::constraintsOf(const View& view)
{
    Entry* entry = entryFor(view);
    // Returns a copy. An entry left by a freed view at the same address yields an empty list.
    return entry ? entry->constraints : std::vector<LayoutConstraint>{};
}

void LayoutBuilder::contentSizeChanged(View& view)
{
    if (layoutRegistry().empty()) {
        return;
    }
    // Only a view that has constraints is laid out again, through its superview.
    if (Entry* entry = entryFor(view); entry && !entry->constraints.empty()) {
        markForLayout(view);
    }
}

void LayoutBuilder::layoutSubviewsOf(View& view)
{
    std::vector<Item> items;
    for (const auto& sub : view.subviews()) {
        // Only direct subviews with constraints take part. Unconstrained siblings can still be
        // referred to through their frames.
        Entry* entry = entryFor(*sub);
        if (!entry || entry->constraints.empty()) {
            continue;
        }
        Item item;
        item.view = sub;
        for (const auto& c : entry->constraints) {
            if (c.hasSecondItem && c.secondItem.expired()) {
                continue;  // the other view is gone: the relation went with it
            }
            item.constraints.push_back(c);
        }
        // items is complete before the Solver takes pointers into it, and it is not resized
        // afterwards.
        items.push_back(std::move(item));
    }
    if (items.empty()) {
        return;
    }
    Solver(view, items).run();
}

std::vector<std::string> LayoutBuilder::takeConflicts()
{
    std::vector<std::string> out;
    // Swapping empties the shared log, so each conflict is handed out once.
    out.swap(conflictLog());
    return out;
}

}  // namespace ui
