# Top-level entry points. `make run` and `make test` are the two commands users need;
# everything else is a step they are made of.

BUILD_DIR ?= build
JOBS      ?= $(shell nproc)
BUILD_TYPE ?= RelWithDebInfo

# A fresh clone in another folder finds what an earlier tree compiled in the
# compiler cache: paths inside the tree are hashed relative to it, and the
# build folder's own path is left out of the hash (a debugger may then show a
# source path of the tree that first compiled the object).
export CCACHE_BASEDIR ?= $(CURDIR)
export CCACHE_NOHASHDIR ?= 1

# Debian 12 packages the suite builds, runs and tests with.
DEB_PACKAGES := \
	build-essential cmake ninja-build ccache pkg-config git openssl clang clang-format libclang-rt-14-dev lld \
	qt6-base-dev qt6-base-dev-tools qt6-base-private-dev qt6-declarative-dev qt6-declarative-private-dev \
	qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-multimedia-dev qt6-charts-dev qt6-pdf-dev \
	qt6-5compat-dev qt6-svg-dev qt6-shadertools-dev qt6-qpa-plugins libqt6opengl6-dev libqt6sql6 \
	qml6-module-qtquick qml6-module-qtqml qml6-module-qtquick-controls qml6-module-qtquick-templates \
	qml6-module-qtquick-layouts qml6-module-qtquick-dialogs qml6-module-qtquick-window \
	qml6-module-qtquick-shapes qml6-module-qt-labs-platform qml6-module-qt-labs-folderlistmodel \
	qml6-module-qtqml-models qml6-module-qtqml-workerscript qml6-module-qttest \
	qml6-module-qt5compat-graphicaleffects qml6-module-qtmultimedia qml6-module-qtcharts \
	qml6-module-qtquick-pdf \
	libsqlcipher-dev sqlcipher \
	libopencv-core-dev libopencv-imgproc-dev libopencv-dev \
	libavformat-dev libavcodec-dev libavdevice-dev libswscale-dev libavutil-dev ffmpeg \
	libdcmtk-dev dcmtk orthanc wkhtmltopdf \
	libgl-dev libegl-dev libgl1-mesa-dri xvfb xauth \
	fonts-liberation fonts-dejavu-core fonts-ipafont-gothic fontconfig poppler-utils libbenchmark-dev \
	stress-ng imagemagick xdotool

.PHONY: all deps configure build run test bench clean sanitize-check

all: build

# Installs only what is missing, so a machine that has everything fetches nothing.
deps:
	@missing=$$(for p in $(DEB_PACKAGES); do \
		dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed$$' || echo $$p; \
	done); \
	if [ -n "$$missing" ]; then \
		echo "Installing:" $$missing; \
		SUDO=$$( [ "$$(id -u)" = 0 ] || echo sudo ); \
		$$SUDO apt-get update -qq && \
		DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq --no-install-recommends $$missing; \
	else echo "All dependencies present."; fi

# Warnings are errors in this tree (VDX_WERROR), so that `make test`, and the
# CI that runs it, stops at a new one. A tree configured before that gets the
# setting on its next build.
$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DVDX_WERROR=ON

configure: $(BUILD_DIR)/build.ninja
	@grep -q '^VDX_WERROR:BOOL=ON$$' $(BUILD_DIR)/CMakeCache.txt || cmake -S . -B $(BUILD_DIR) -DVDX_WERROR=ON

build: deps configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	cd $(BUILD_DIR)/bin && ./vendrix

# One test more than processors: the real-time tests, always one of those
# running, spend part of their time waiting for a clip's or a probe's clock,
# and the extra test takes up that time.
TEST_JOBS ?= $(shell echo $$(( $(JOBS) + 1 )))

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(TEST_JOBS) --timeout 600

bench: build
	cmake --build $(BUILD_DIR) -j $(JOBS) --target benchmarks

# The bad-input and fuzz-seed tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, in a tree of their own; not part of `make test`.
# Leak reports are left to a walk of their own (detect_leaks=0); undefined
# behaviour stops the test that meets it. SANITIZE_TESTS names every suite that
# feeds a reader, decoder, driver or service input it must refuse: damaged,
# cut, crafted or hostile files, packets, replies, names and settings.
# AddressSanitizer's reports go to files, one a process, each named after its
# program: a helper or server a test starts (halvex, the archive and exchange
# children) may die of one while the test reads only that it stopped, and the
# report would be lost with its output. (GCC's UndefinedBehaviorSanitizer
# writes to standard error only.)
# Sanitized code runs several times slower, so Qt Test's limit for one test
# function grows as the tests' own limits do.
ASAN_DIR ?= build-asan
SANITIZE_REPORTS = $(abspath $(ASAN_DIR))/sanitizer-reports
SANITIZE_TESTS ?= fuzz|hostile|invalid|refus|_model_|tst_core|tst_settings|tst_records|tst_exports|tst_auth|tst_services|tst_tools|tst_storage_|tst_studies|tst_documents|tst_exchange|tst_studycreation|tst_querymodel|tst_reports|tst_pictures|tst_dicom_(decoder|info|stub|server)|tst_solverclient|tst_halvex_|tst_acquisition_rules|tst_probes_(clarius|telemed|wifi|interson)|tst_graphics_(records|timeseries|masks|border|rois|graphitem|elements)|tst_video_(convert|utilities)|tst_orlin_docs_stream|tst_orlin_plugin|tst_carotid_documents|tst_tamsel_(walls|frames|plugin|report)|tst_doppler_tracker|tst_vendrix_(plugins|lock)
sanitize-check: deps
	@test -f $(ASAN_DIR)/build.ninja || cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DVDX_SANITIZE="address;undefined"
	cmake --build $(ASAN_DIR) -j $(JOBS)
	@rm -rf $(SANITIZE_REPORTS) && mkdir -p $(SANITIZE_REPORTS)
	cd $(ASAN_DIR) && QT_QPA_PLATFORM=offscreen QTEST_FUNCTION_TIMEOUT=1200000 \
		ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=0:log_exe_name=1:log_path=$(SANITIZE_REPORTS)/asan \
		UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --output-on-failure -j $(JOBS) --timeout 1200 -R '$(SANITIZE_TESTS)'; \
	status=$$?; \
	if [ -n "$$(ls -A $(SANITIZE_REPORTS))" ]; then \
		cat $(SANITIZE_REPORTS)/*; echo "Sanitizer reports: $(SANITIZE_REPORTS)"; exit 1; \
	fi; exit $$status

clean:
	rm -rf $(BUILD_DIR)
