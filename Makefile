# Entry points: make test (the format and configure checks, then every suite: native, tsan,
# windows), make demo (the main job under Wine), make bench (native benchmarks), make fuzz
# (a long run of every fuzz target), make soak (the service under load, faults and restarts
# for a long run under Wine), make package (the MSI and the gearbox kit, in build/package).
# Each installs what it needs first.
.PHONY: test demo bench fuzz soak package clean

test:
	@scripts/test.sh

demo:
	@scripts/demo.sh

bench:
	@scripts/bench.sh

fuzz:
	@scripts/fuzz.sh

soak:
	@scripts/soak.sh

package:
	@scripts/package.sh

clean:
	rm -rf build
