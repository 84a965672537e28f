#pragma once

#include "zelkor/zelkor_base/invariant.h"

#include <memory>
#include <utility>

// A single-threaded shared record with checked interior mutability: any number of readers or
// one writer at a time. A conflicting borrow is a program fault (a handler re-entered state
// it was already changing), so it stops with a message instead of corrupting the record.
namespace zelkor::base {

template <typename T>
class SharedCell {
    struct Inner {
        template <typename... Args>
        explicit Inner(Args&&... args) : value(std::forward<Args>(args)...) {}
        T value;
        int borrows = 0;  // > 0 readers, -1 one writer
    };

public:
    class Ref {
    public:
        explicit Ref(std::shared_ptr<Inner> inner) : inner_(std::move(inner)) {
            check(inner_->borrows >= 0, "SharedCell already mutably borrowed");
            ++inner_->borrows;
        }
        ~Ref() {
            if (inner_) --inner_->borrows;
        }
        Ref(Ref&& other) noexcept = default;
        Ref(const Ref&) = delete;
        Ref& operator=(const Ref&) = delete;
        Ref& operator=(Ref&&) = delete;
        const T& operator*() const { return inner_->value; }
        const T* operator->() const { return &inner_->value; }

    private:
        std::shared_ptr<Inner> inner_;
    };

    class RefMut {
    public:
        explicit RefMut(std::shared_ptr<Inner> inner) : inner_(std::move(inner)) {
            check(inner_->borrows == 0, inner_->borrows > 0 ? "SharedCell already borrowed"
                                                            : "SharedCell already mutably borrowed");
            inner_->borrows = -1;
        }
        ~RefMut() {
            if (inner_) inner_->borrows = 0;
        }
        RefMut(RefMut&& other) noexcept = default;
        RefMut(const RefMut&) = delete;
        RefMut& operator=(const RefMut&) = delete;
        RefMut& operator=(RefMut&&) = delete;
        T& operator*() const { return inner_->value; }
        T* operator->() const { return &inner_->value; }

    private:
        std::shared_ptr<Inner> inner_;
    };

    template <typename... Args>
    explicit SharedCell(std::in_place_t, Args&&... args)
        : inner_(std::make_shared<Inner>(std::forward<Args>(args)...)) {}
    SharedCell() : inner_(std::make_shared<Inner>()) {}
    explicit SharedCell(T value) : inner_(std::make_shared<Inner>(std::move(value))) {}

    Ref borrow() const { return Ref(inner_); }
    RefMut borrow_mut() const { return RefMut(inner_); }

    // A copy of the value, taken under a short read borrow.
    T get() const { return *borrow(); }
    void set(T value) const { *borrow_mut() = std::move(value); }

    bool is_borrowed() const { return inner_->borrows != 0; }
    bool same_as(const SharedCell& other) const { return inner_ == other.inner_; }
    long holders() const { return inner_.use_count(); }

private:
    std::shared_ptr<Inner> inner_;
};

}  // namespace zelkor::base
