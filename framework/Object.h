#pragma once
// Root of every reference-counted payload of the framework: job results, delegates, view
// models and presenters are shared through std::shared_ptr<Object>.

namespace VMK {

class Object {
public:
    virtual ~Object() = default;
};

} // namespace VMK
