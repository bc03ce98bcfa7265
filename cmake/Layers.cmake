# The folders of the program from the bottom up. A folder may include headers of its own and of
# the folders before it, never of a later one; only `engine` may include the third-party
# libraries' headers.
set(RENOVATION_LAYERS engine core ui house player world screens app)
