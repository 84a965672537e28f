#pragma once

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "zelkor/zelkor_base/invariant.h"
#include "zelkor/zelkor_canvas/view_tree/view.h"
#include "zelkor/zelkor_canvas/view_tree/view_tree.h"

// Assembles an initial view tree by nesting containers in closures. The builder only creates
// and attaches views; the caller mounts the built tree (`mount_all`), which is when containers
// create the children they carry as descriptions. A builder either owns a new tree (handed out
// by `build`) or fills a tree that someone else owns, such as an application driver's.
namespace zelkor::canvas {

struct NoRoot {};
struct HasRoot {};

template <typename Stage = NoRoot>
class ViewTreeBuilder {
public:
    ViewTreeBuilder() : owned_(std::make_unique<ViewTree>()), tree_(owned_.get()) {}
    // Fills `tree`, which must outlive the builder and have no root yet.
    explicit ViewTreeBuilder(ViewTree& tree) requires std::is_same_v<Stage, NoRoot> : tree_(&tree) {
    }

    // Without a root: the view becomes the root and receives what `build` adds.
    // With a root: the view is added to the current container and receives what `build` adds.
    template <typename Build>
    ViewTreeBuilder<HasRoot> dud_container(std::unique_ptr<View> view, Build&& build) && {
        const ViewId id = tree_->create_view(std::move(view));
        if constexpr (std::is_same_v<Stage, NoRoot>) {
            tree_->set_root(id);
            added_.push_back(id);
            ViewTreeBuilder<HasRoot> next(std::move(owned_), tree_, {}, std::move(added_), id);
            std::forward<Build>(build)(next);
            return next;
        } else {
            base::check(current_.has_value(),
                        "ViewTreeBuilder<HasRoot> must have current container");
            tree_->add_child(*current_, id);
            added_.push_back(id);
            container_stack_.push_back(*current_);
            current_ = id;
            std::forward<Build>(build)(*this);
            pop_container();
            return std::move(*this);
        }
    }
    template <typename V, typename Build>
    requires std::is_base_of_v<View, std::decay_t<V>> ViewTreeBuilder<HasRoot> dud_container(
        V&& view, Build&& build) && {
        return std::move(*this).dud_container(
            std::unique_ptr<View>(std::make_unique<std::decay_t<V>>(std::forward<V>(view))),
            std::forward<Build>(build));
    }

    // Nested containers inside a build closure, which holds the builder by reference.
    template <typename V, typename Build>
    requires std::is_same_v<Stage, HasRoot> ViewTreeBuilder& container(V&& view, Build&& build) {
        *this = std::move(*this).dud_container(std::forward<V>(view), std::forward<Build>(build));
        return *this;
    }

    ViewTreeBuilder& add(std::unique_ptr<View> view) requires std::is_same_v<Stage, HasRoot> {
        base::check(current_.has_value(), "ViewTreeBuilder<HasRoot> must have current container");
        const ViewId id = tree_->create_view(std::move(view));
        tree_->add_child(*current_, id);
        added_.push_back(id);
        return *this;
    }
    template <typename V>
    requires std::is_base_of_v<View, std::decay_t<V>> && std::is_same_v<Stage, HasRoot>
        ViewTreeBuilder& add(V&& view) {
        return add(std::unique_ptr<View>(std::make_unique<std::decay_t<V>>(std::forward<V>(view))));
    }

    // The tree is handed out on the heap: it cannot move once views point into it. A builder
    // over a tree it does not own has nothing to hand out and stops the program.
    std::unique_ptr<ViewTree> build() && requires std::is_same_v<Stage, HasRoot> {
        base::check(owned_ != nullptr, "ViewTreeBuilder::build needs a tree the builder owns");
        return std::move(owned_);
    }

    ViewTree& tree() { return *tree_; }
    std::optional<ViewId> root() const { return tree_->root(); }

    // Every view the builder created, in creation order.
    const std::vector<ViewId>& added() const { return added_; }
    std::optional<ViewId> current() const { return current_; }

private:
    template <typename>
    friend class ViewTreeBuilder;

    ViewTreeBuilder(std::unique_ptr<ViewTree> owned, ViewTree* tree, std::vector<ViewId> stack,
                    std::vector<ViewId> added, std::optional<ViewId> current)
        : owned_(std::move(owned)),
          tree_(tree),
          container_stack_(std::move(stack)),
          added_(std::move(added)),
          current_(current) {}

    void pop_container() {
        if (container_stack_.empty()) {
            current_.reset();
        } else {
            current_ = container_stack_.back();
            container_stack_.pop_back();
        }
    }

    // Empty for a builder over someone else's tree; `tree_` points at the tree either way.
    std::unique_ptr<ViewTree> owned_;
    ViewTree* tree_ = nullptr;
    std::vector<ViewId> container_stack_;
    std::vector<ViewId> added_;
    std::optional<ViewId> current_;
};

}  // namespace zelkor::canvas
