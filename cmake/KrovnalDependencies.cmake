# Finds every library the converter uses; a missing one stops the configure step with the name of
# the Debian package that provides it (scripts/setup installs them all).
find_package(PkgConfig)
if(NOT PKG_CONFIG_FOUND)
  message(FATAL_ERROR "pkg-config not found: install the Debian package pkg-config")
endif()

macro(krovnal_require_pkg target module package)
  pkg_check_modules(${target} IMPORTED_TARGET ${module})
  if(NOT ${target}_FOUND)
    message(FATAL_ERROR "${module} not found: install the Debian package ${package}")
  endif()
endmacro()

krovnal_require_pkg(KROVNAL_ZLIB zlib zlib1g-dev)
krovnal_require_pkg(KROVNAL_MINIZIP minizip libminizip-dev)
krovnal_require_pkg(KROVNAL_CJSON libcjson libcjson-dev)
krovnal_require_pkg(KROVNAL_NETCDF netcdf libnetcdf-dev)
krovnal_require_pkg(KROVNAL_HDF5 hdf5 libhdf5-dev)

# NetCDF-4 files need a library built with HDF5 underneath.
find_program(KROVNAL_NC_CONFIG nc-config)
if(KROVNAL_NC_CONFIG)
  execute_process(COMMAND ${KROVNAL_NC_CONFIG} --has-nc4 OUTPUT_VARIABLE nc4 OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT nc4 STREQUAL "yes")
    message(FATAL_ERROR "the NetCDF library lacks NetCDF-4 support: install the Debian package libnetcdf-dev")
  endif()
endif()

# The HDF5 layer uses the 1.8 interface, which every release from 1.8 on provides.
if(KROVNAL_HDF5_VERSION VERSION_LESS 1.8)
  message(FATAL_ERROR "HDF5 ${KROVNAL_HDF5_VERSION} is older than 1.8: install the Debian package libhdf5-dev")
endif()

find_package(Threads REQUIRED)

if(KROVNAL_TESTS)
  find_package(GTest)
  if(NOT GTest_FOUND)
    message(FATAL_ERROR "GoogleTest not found: install the Debian package libgtest-dev")
  endif()
endif()
