#ifndef KORVANTH_UTILS_SINGLETON_H
#define KORVANTH_UTILS_SINGLETON_H

namespace utils {

// Process-wide single instance of T, built on first use. The function-local
// static gives the runtime's once-only initialisation and destroys the
// instance at process exit.
template<class T>
class Singleton {
public:
    static T& instance()
    {
        static T instance_;
        return instance_;
    }

    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

protected:
    Singleton() = default;
    ~Singleton() = default;
};

} // namespace utils

#endif
