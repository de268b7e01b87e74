# The update key the client compiles in, checked on its decoded key material:
# armour, line ends and line wrapping never decide whether two keys are one.
#
# tovalu_update_key(<key file> <build type> <development key file> <out var>)
# sets <out var> to the base64 body of the key's PEM. Any key that is not an
# Ed25519 public key stops the configuration; so does the development key in
# a Release or MinSizeRel build, whose private half lies with the tests.

# An Ed25519 SubjectPublicKeyInfo: this DER prefix, then the 32 key bytes.
set(TOVALU_ED25519_SPKI_PREFIX "302a300506032b6570032100")

# <out var> := the bytes of a base64 text as lowercase hex.
function(tovalu_base64_to_hex base64 out)
  set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
  string(REGEX REPLACE "=+$" "" digits "${base64}")
  string(LENGTH "${digits}" count)
  set(bits 0)
  set(held 0)
  set(hex "")
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      string(SUBSTRING "${digits}" ${i} 1 digit)
      string(FIND "${alphabet}" "${digit}" value)
      math(EXPR bits "((${bits} << 6) | ${value}) & 0x3fff")
      math(EXPR held "${held} + 6")
      if(held GREATER_EQUAL 8)
        math(EXPR held "${held} - 8")
        math(EXPR byte "(${bits} >> ${held}) & 0xff" OUTPUT_FORMAT HEXADECIMAL)
        string(REGEX REPLACE "^0x" "" byte "${byte}")
        string(LENGTH "${byte}" width)
        if(width EQUAL 1)
          set(byte "0${byte}")
        endif()
        string(APPEND hex "${byte}")
      endif()
    endforeach()
  endif()
  string(TOLOWER "${hex}" hex)
  set(${out} "${hex}" PARENT_SCOPE)
endfunction()

# <out base64> := the PEM body of an Ed25519 public key file, <out key> := its
# 32 key bytes in hex; anything else stops the configuration.
function(tovalu_read_ed25519_key file out_base64 out_key)
  if(NOT EXISTS "${file}" OR IS_DIRECTORY "${file}")
    message(FATAL_ERROR "The update key ${file} does not exist.")
  endif()
  file(READ "${file}" pem)
  string(REGEX MATCHALL "-----BEGIN [^-]+-----" labels "${pem}")
  list(LENGTH labels label_count)
  if(pem MATCHES "-----BEGIN [A-Z0-9 ]*PRIVATE KEY-----")
    message(FATAL_ERROR "The update key ${file} is a private key: give its public half, "
      "from `openssl pkey -in ${file} -pubout`.")
  endif()
  if(NOT label_count EQUAL 1 OR NOT labels STREQUAL "-----BEGIN PUBLIC KEY-----")
    message(FATAL_ERROR "The update key ${file} must hold one PEM public key "
      "(-----BEGIN PUBLIC KEY-----), not: ${labels}")
  endif()
  string(REGEX MATCH "-----BEGIN PUBLIC KEY-----(.*)-----END PUBLIC KEY-----" block "${pem}")
  string(REGEX REPLACE "[ \t\r\n]" "" base64 "${CMAKE_MATCH_1}")
  string(LENGTH "${base64}" length)
  math(EXPR misaligned "${length} % 4")
  if(NOT base64 MATCHES "^[A-Za-z0-9+/]+=?=?$" OR misaligned)
    message(FATAL_ERROR "The update key ${file} is no well-formed PEM public key.")
  endif()
  tovalu_base64_to_hex("${base64}" der)
  if(NOT der MATCHES "^${TOVALU_ED25519_SPKI_PREFIX}([0-9a-f]+)$")
    message(FATAL_ERROR "The update key ${file} is not an Ed25519 key: updates are signed with Ed25519.")
  endif()
  set(key "${CMAKE_MATCH_1}")
  string(LENGTH "${key}" key_length)
  if(NOT key_length EQUAL 64)
    message(FATAL_ERROR "The update key ${file} is not an Ed25519 key: updates are signed with Ed25519.")
  endif()
  set(${out_base64} "${base64}" PARENT_SCOPE)
  set(${out_key} "${key}" PARENT_SCOPE)
endfunction()

function(tovalu_update_key key_file build_type development_key_file out)
  if(key_file)
    set(file "${key_file}")
  else()
    set(file "${development_key_file}")
  endif()
  tovalu_read_ed25519_key("${file}" base64 key)
  tovalu_read_ed25519_key("${development_key_file}" development_base64 development_key)
  if(build_type MATCHES "^(Release|MinSizeRel)$" AND key STREQUAL development_key)
    message(FATAL_ERROR "A ${build_type} build needs the product's own update key, not the development key: "
      "configure with -DTOVALU_UPDATE_PUBLIC_KEY=/path/to/release-update.pub.pem "
      "(an Ed25519 public key in PEM form, e.g. from `openssl pkey -in release.pem -pubout`).")
  endif()
  set(${out} "${base64}" PARENT_SCOPE)
endfunction()
