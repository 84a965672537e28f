#pragma once

#include <cstring>
#include <expected>
#include <string>

// A shared library loaded when first needed rather than linked: a library linked into a
// program is mapped and relocated, with everything it brings, at every start, even by the
// runs that never call it. Loaded here, it stays loaded for the process's life.
namespace zelkor::base {

class SharedLibrary {
public:
    // Loads the library by its file name ("librsvg-2.so.2"); `label` names it in the answer's
    // reason ("librsvg could not be loaded: ...").
    static std::expected<SharedLibrary, std::string> open(const char* file, const char* label);

    // Points `function` at the library's symbol of that name; a symbol it lacks leaves the
    // pointer null and is reported by `complete`.
    template <class Function>
    void bind(Function*& function, const char* name) {
        void* symbol = find(name);
        static_assert(sizeof function == sizeof symbol);
        std::memcpy(&function, &symbol, sizeof function);
    }

    // Nothing, or the reason a bound symbol is missing ("librsvg lacks cairo_create").
    std::expected<void, std::string> complete() const;

private:
    SharedLibrary(void* handle, const char* label) : handle_(handle), label_(label) {}
    void* find(const char* name);

    void* handle_ = nullptr;
    const char* label_ = nullptr;
    std::string missing_;
};

}  // namespace zelkor::base
