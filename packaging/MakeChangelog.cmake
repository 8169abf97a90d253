# Writes the package's change log in the form Debian tools read:
# cmake -DOUTPUT=<file> -DPACKAGE=<name> -DVERSION=<version> -DMAINTAINER=<name <mail>>
#       -DNEWS=<path of WhatsNew.txt as installed> -P MakeChangelog.cmake
# The date is the build's, or SOURCE_DATE_EPOCH's for a reproducible package.
cmake_minimum_required(VERSION 3.25)
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${OUTPUT}
    "${PACKAGE} (${VERSION}) unstable; urgency=medium\n"
    "\n"
    "  * Release ${VERSION}. Its changes are listed in ${NEWS},\n"
    "    shown in the About box as well.\n"
    "\n"
    " -- ${MAINTAINER}  ${date}\n")
