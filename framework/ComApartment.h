#pragma once
// The calling thread's single-threaded COM apartment for one scope.

namespace VMK {

class ComApartment {
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool m_initialized = false; // CoUninitialize is owed
};

} // namespace VMK
