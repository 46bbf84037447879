# One interface target carries language level, warnings and Qt defines for all our targets.
add_library(quarnel_options INTERFACE)

target_compile_features(quarnel_options INTERFACE cxx_std_20)

target_compile_definitions(quarnel_options INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_NO_CONTEXTLESS_CONNECT
    QT_USE_QSTRINGBUILDER
    QT_STRICT_ITERATORS
    QT_DISABLE_DEPRECATED_UP_TO=0x060400)

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(quarnel_options INTERFACE
        -Wall -Wextra -Wpedantic -Wshadow -Wold-style-cast -Wnon-virtual-dtor
        -Wformat=2 -Wcast-qual -Woverloaded-virtual
        -Wimplicit-fallthrough)
    if(QUARNEL_WERROR)
        target_compile_options(quarnel_options INTERFACE -Werror)
    endif()
elseif(MSVC)
    target_compile_options(quarnel_options INTERFACE /W4 /permissive- /utf-8)
    if(QUARNEL_WERROR)
        target_compile_options(quarnel_options INTERFACE /WX)
    endif()
endif()

if(QUARNEL_SANITIZE)
    set(_quarnel_san -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_compile_options(quarnel_options INTERFACE ${_quarnel_san})
    target_link_options(quarnel_options INTERFACE ${_quarnel_san})
endif()
