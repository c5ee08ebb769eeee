#pragma once
// The simulated PC behind the platform layer. There is one current machine per process; the
// platform layer creates it on first use (static initialisers may already call the API), from
// the description file named by MONOVUE_MACHINE or, without one, from the embedded default.
// Its state on the host disk (files, registry, session) lives below its root folder, named by
// MONOVUE_MACHINE_ROOT or chosen from the machine's name.
#include "sim/Clock.h"
#include "sim/DebugOutput.h"

#include <pugixml.hpp>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>

namespace sim {

// A part of the machine (its registry, its displays, its desktop ...). Each part is a class
// derived from Component, constructed from the machine (reading its own section of the
// description) the first time anything asks for it.
class Component {
public:
    virtual ~Component() = default;
};

class Machine {
public:
    struct Options {
        // The description as text; when empty, descriptionFile; when that is empty too,
        // the embedded default machine.
        std::string descriptionText;
        std::filesystem::path descriptionFile;
        // Host folder of the machine's state; empty chooses the default for its name.
        std::filesystem::path root;
        // Overrides the clock speed of the description.
        std::optional<double> clockSpeed;
    };

    // The process's machine, created from the environment on first use.
    static Machine& current();
    // Replaces the current machine (tests). The previous one stays allocated, so that
    // references a running thread still holds never dangle.
    static Machine& start(const Options& options);
    // Boots the current machine again from its description and root: what it keeps on disk
    // survives, everything in memory starts anew.
    static Machine& restart();

    // Throws std::runtime_error when the description cannot be read or is malformed.
    explicit Machine(const Options& options);
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    const std::string& name() const noexcept { return name_; }
    // Where the description came from: a file path or "embedded default".
    const std::string& source() const noexcept { return source_; }
    const std::filesystem::path& root() const noexcept { return root_; }
    const Options& options() const noexcept { return options_; }
    // The parsed description; each part of the machine reads its own section.
    pugi::xml_node description() const { return document_.document_element(); }

    Clock& clock() noexcept { return *clock_; }
    DebugOutput& debugOutput() noexcept { return debugOutput_; }

    // The machine's part of type T (T derives from Component and is constructible from
    // Machine&), built on first request. A part may ask for other parts while it is built.
    template <class T>
    T& component()
    {
        std::lock_guard lock(componentsMutex_);
        auto& slot = components_[std::type_index(typeid(T))];
        if (!slot)
            slot = std::make_unique<T>(*this);
        return static_cast<T&>(*slot);
    }

private:
    static std::filesystem::path defaultRoot(const std::string& machineName);

    Options options_;
    pugi::xml_document document_;
    std::string name_;
    std::string source_;
    std::filesystem::path root_;
    std::unique_ptr<Clock> clock_;
    DebugOutput debugOutput_;
    std::recursive_mutex componentsMutex_;
    std::unordered_map<std::type_index, std::unique_ptr<Component>> components_;
};

// The text of the embedded default machine.
const char* defaultMachineDescription();

} // namespace sim
