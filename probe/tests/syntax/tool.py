import sys
# a remark
def main(args):
    print("a # b", 'c')
    return len(args)
